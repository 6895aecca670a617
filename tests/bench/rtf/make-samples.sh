#!/usr/bin/env bash
# Remakes the word-processor samples of the RTF benchmark (tests/bench/rtf/data): one page of
# memo-like text (headings, paragraphs with bold, italic, coloured and linked words, a bullet
# list and a table) written as RTF by LibreOffice and by pandoc. The benchmark repeats each
# sample's body to the size it measures. Needs libreoffice-writer-nogui and pandoc; the build
# uses the committed samples.
# usage: tests/bench/rtf/make-samples.sh
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/memo.html" <<'PY'
import random, sys
random.seed(7)
words = ("the of and to in is that for it as was with be by on not this are or from at which "
         "but have an they you were there been one all we their has would when if so what out "
         "up about who them some could into only then other do time these two may first can "
         "any now such like over even most made after also did many before must through years "
         "where much way well down should because each just those people how too little state "
         "good very make world still own see work long get here between both life being under "
         "never day same another know while last might great old year off come since against "
         "go came right used take three").split()
def sentence(n):
    out = []
    for j in range(n):
        w, r = random.choice(words), random.random()
        if r < 0.06: w = "<b>%s</b>" % w
        elif r < 0.10: w = "<i>%s</i>" % w
        elif r < 0.12: w = '<span style="color:#c00000">%s</span>' % w
        elif r < 0.13: w = '<a href="https://example.org/%d">%s</a>' % (j, w)
        out.append(w)
    return " ".join(out)
html = ['<html><head><meta charset="utf-8"></head><body>', "<h2>Notes</h2>"]
for i in range(12):
    html.append("<p>%s</p>" % sentence(random.randint(40, 90)))
    if i == 5:
        html.append("<ul>" + "".join("<li>%s</li>" % sentence(12) for _ in range(4)) + "</ul>")
    if i == 9:
        html.append('<table border="1">' + "".join("<tr><td>%s</td><td>%s</td></tr>"
            % (random.choice(words), random.choice(words)) for _ in range(3)) + "</table>")
html.append("</body></html>")
open(sys.argv[1], "w").write("\n".join(html))
PY
soffice --headless --infilter="HTML (StarWriter)" --convert-to rtf --outdir "$work" "$work/memo.html" >/dev/null
cp "$work/memo.rtf" "$out/libreoffice-memo.rtf"
pandoc -s "$work/memo.html" -o "$out/pandoc-memo.rtf"
