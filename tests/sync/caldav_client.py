"""An independent CalDAV client for the interoperation test, on the python caldav library.

    caldav_client.py write URL USER    writes one weekly all-day event into the collection URL
    caldav_client.py read URL USER     prints each event as SUMMARY|DTSTART|RRULE, sorted
The password comes from TALLOWIN_SYNC_PASSWORD, as for Tallowin itself.
"""
import os
import sys

import caldav

EVENT = """BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//interop test//EN
BEGIN:VEVENT
UID:interop-weekly-1@example.org
DTSTAMP:20261219T120000Z
DTSTART;VALUE=DATE:20270104
RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20270301
SUMMARY:Team meeting
DESCRIPTION:Room 4
END:VEVENT
END:VCALENDAR
"""


def main():
    mode, url, user = sys.argv[1:4]
    client = caldav.DAVClient(url=url, username=user, password=os.environ["TALLOWIN_SYNC_PASSWORD"])
    calendar = caldav.Calendar(client=client, url=url)
    if mode == "write":
        calendar.save_event(EVENT)
        return
    lines = []
    for event in calendar.events():
        component = event.icalendar_instance.walk("VEVENT")[0]
        start = component.decoded("DTSTART")
        rule = component.get("RRULE")
        lines.append("%s|%s|%s" % (component.get("SUMMARY"), start.isoformat(),
                                   rule.to_ical().decode() if rule else "-"))
    print("\n".join(sorted(lines)))


main()
