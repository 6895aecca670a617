#!/usr/bin/env bash
# Remakes the RTF seed corpus (tests/fuzz/corpus/rtf) from documents written by real word
# processors: LibreOffice, AbiWord and pandoc each write RTF from the same handful of source
# documents (lists, tables, fields and links, hidden text, pictures, colours, East Asian text,
# footnotes), AbiWord also rewrites LibreOffice's output, and a few WordPad-style files are
# written out by hand below. Needs the Debian packages libreoffice-writer-nogui, abiword and
# pandoc; CI does not run this, it uses the committed corpus.
# usage: tests/fuzz/rtf/make-corpus.sh [OUTPUT_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../corpus/rtf}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for tool in soffice abiword pandoc; do
  command -v "$tool" >/dev/null || { echo "make-corpus: $tool is not installed" >&2; exit 2; }
done

# A 4 x 4 PNG, red and blue, for the pictures.
png_b64='iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAFklEQVQI12P8z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg=='
echo "$png_b64" | base64 -d >dot.png

# --- HTML sources: read by LibreOffice, AbiWord and pandoc ---------------------------------
cat >lists.html <<'EOF'
<html><body>
<h1>Shopping</h1>
<ul><li>Milk</li><li>Bread<ul><li>white</li><li>rye <b>fresh</b></li></ul></li><li>Eggs</li></ul>
<ol><li>First</li><li>Second<ol type="a"><li>alpha</li><li>beta</li></ol></li><li>Third</li></ol>
<ol type="I"><li>Roman one</li><li>Roman two</li></ol>
<p>After the lists.</p>
</body></html>
EOF
cat >table.html <<'EOF'
<html><body>
<p>Before the table.</p>
<table border="1"><tr><th>Day</th><th>Task</th><th>Done</th></tr>
<tr><td>Monday</td><td><i>Dentist</i> at 9</td><td>yes</td></tr>
<tr><td>Tuesday</td><td colspan="2">Nothing <b>at all</b></td></tr>
<tr><td>Wednesday</td><td><table border="1"><tr><td>nested</td><td>cell</td></tr></table></td><td>no</td></tr>
</table>
<p>After the table.</p>
</body></html>
EOF
cat >links.html <<'EOF'
<html><body>
<p>See <a href="https://example.org/path?a=1&amp;b=2">the site</a> and <a href="mailto:someone@example.org">mail me</a>.</p>
<p><a href="https://example.org/"><b>bold link</b> and <i>italic</i> part</a> then text.</p>
<p><a href="file:///tmp/notes.txt">a local file</a>, <a href="#anchor">an anchor</a>, <a name="anchor">target</a>.</p>
<p><a href="https://example.org/red"><span style="color:#ff0000">red link</span></a></p>
</body></html>
EOF
cat >looks.html <<'EOF'
<html><body>
<p style="text-align:center"><span style="font-family:'Times New Roman';font-size:20pt;color:#008000">Centred green</span></p>
<p style="text-align:right">Right <u>underlined</u> <s>struck</s> <sup>sup</sup> <sub>sub</sub></p>
<p style="text-align:justify">Justified text that goes on long enough to wrap across more than one line of the page, so that justification shows.</p>
<p><span style="background-color:#ffff00">highlighted</span> <span style="font-family:'Courier New'">mono</span> <span style="font-size:6pt">tiny</span> <span style="font-size:48pt">huge</span></p>
<p><b><i><u>all three</u></i></b> and <span style="color:#0000ff;background:#ff00ff">blue on magenta</span></p>
</body></html>
EOF
cat >scripts.html <<'EOF'
<html><head><meta charset="utf-8"></head><body>
<p>中文：今天的任务是写报告。</p>
<p>日本語：明日は歯医者の予約があります。カタカナ、ひらがな。</p>
<p>한국어: 오늘 할 일 목록</p>
<p>Ελληνικά, Русский текст, Čeština, Türkçe, עברית, العربية</p>
<p>Symbols: € — “quotes” ‘single’ … • ™ © ½ 𝄞</p>
</body></html>
EOF
cat >picture.html <<EOF
<html><body>
<p>A picture: <img src="data:image/png;base64,$png_b64" width="16" height="16"> in a line.</p>
<p><img src="data:image/png;base64,$png_b64" width="32" height="32"></p>
<p>After it.</p>
</body></html>
EOF

# --- Flat ODF sources: what HTML cannot say (hidden text, footnotes, fields) ----------------
fodt() { # name body automatic-styles
  cat >"$1.fodt" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
 <style:style style:name="H" style:family="text"><style:text-properties text:display="none"/></style:style>
 <style:style style:name="R" style:family="text"><style:text-properties fo:color="#c00000" style:text-underline-style="solid"/></style:style>
 <style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 ${3:-}
</office:automatic-styles>
<office:body><office:text>
$2
</office:text></office:body></office:document>
EOF
}
fodt hidden '<text:p>Visible <text:span text:style-name="H">hidden words</text:span> visible again.</text:p>
<text:p><text:span text:style-name="H">only hidden</text:span></text:p>
<text:p>A <text:a xlink:type="simple" xlink:href="https://example.org/h">link <text:span text:style-name="H">with hidden</text:span> inside</text:a>.</text:p>
<text:p><text:a xlink:type="simple" xlink:href="https://example.org/h2"><text:span text:style-name="H">hidden</text:span><text:span text:style-name="R"><text:span text:style-name="H">red hidden</text:span></text:span></text:a></text:p>
<text:p>Hidden text: <text:hidden-text text:condition="ooow:1" text:string-value="conditional"/> end.</text:p>'
fodt footnotes '<text:p>A claim<text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>The footnote, with <text:span text:style-name="B">bold</text:span>.</text:p></text:note-body></text:note> and another<text:note text:id="n2" text:note-class="endnote"><text:note-citation>i</text:note-citation><text:note-body><text:p>An endnote.</text:p></text:note-body></text:note>.</text:p>
<text:p>Second paragraph.</text:p>'
fodt fields '<text:p>Today: <text:date style:data-style-name="N37" text:date-value="2026-12-19">19/12/26</text:date>, page <text:page-number text:select-page="current">1</text:page-number> of <text:page-count>1</text:page-count>.</text:p>
<text:p>Author <text:initial-creator>Someone</text:initial-creator>; title <text:title>Notes</text:title>.</text:p>
<text:p><text:bookmark text:name="here"/>Bookmarked; <text:bookmark-ref text:reference-format="text" text:ref-name="here">Bookmarked</text:bookmark-ref>.</text:p>
<text:p>Link to <text:a xlink:type="simple" xlink:href="https://example.org/f">a <text:span text:style-name="B">field</text:span> link</text:a>.</text:p>'
fodt mixed '<text:h text:outline-level="1">Week plan</text:h>
<text:list><text:list-item><text:p>Call <text:span text:style-name="R">the bank</text:span></text:p></text:list-item><text:list-item><text:p>Pay <text:a xlink:type="simple" xlink:href="https://example.org/pay">rent</text:a><text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>Before the 3rd.</text:p></text:note-body></text:note></text:p></text:list-item></text:list>
<table:table table:name="T"><table:table-column table:number-columns-repeated="2"/><table:table-row><table:table-cell><text:p>a <text:span text:style-name="H">h</text:span></text:p></table:table-cell><table:table-cell><text:p>中文</text:p></table:table-cell></table:table-row></table:table>
<text:p>Tab<text:tab/>stop<text:line-break/>new line <text:span text:style-name="B">bold</text:span><text:s text:c="3"/>spaces.</text:p>
<text:p><draw:frame draw:name="P" svg:width="1cm" svg:height="1cm" text:anchor-type="as-char"><draw:image><office:binary-data>'"$png_b64"'</office:binary-data></draw:image></draw:frame> picture</text:p>'

# --- Markdown sources: pandoc's own RTF -----------------------------------------------------
cat >notes.md <<'EOF'
# Notes

Some *emphasis*, **strong**, ~~struck~~, `code` and a [link](https://example.org/md "title").

1. first
2. second
   - nested bullet
   - another[^1]
3. third

| Day | Task |
|-----|------|
| Mon | Dentist |
| Tue | **Gym** |

> A quotation with *style*.

[^1]: A footnote in pandoc.
EOF
cat >east.md <<'EOF'
中文段落，带有**粗体**和*斜体*。

日本語の[リンク](https://example.jp/)。 한국어 텍스트.

![dot](dot.png)

Line with a hard  
break and € symbols — “quoted”.
EOF

# --- Conversions -------------------------------------------------------------------------------
home="$work/home"
mkdir -p "$home"
# HTML would open in the web editor, which writes no RTF: read it as a Writer document.
for src in *.html; do
  HOME="$home" soffice --headless --norestore --infilter='HTML (StarWriter)' \
    --convert-to 'rtf:Rich Text Format' --outdir lo "$src" >/dev/null 2>&1
done
for src in *.fodt; do
  HOME="$home" soffice --headless --norestore --convert-to 'rtf:Rich Text Format' --outdir lo "$src" \
    >/dev/null 2>&1
done
for f in lo/*.rtf; do cp "$f" "$out/libreoffice-$(basename "$f")"; done
for src in *.html lo/*.rtf; do
  base=$(basename "${src%.*}")
  [[ $src == lo/* ]] && base="from-libreoffice-$base"
  HOME="$home" abiword --to=rtf --to-name="$work/abi-$base.rtf" "$src" >/dev/null 2>&1 || true
  [[ -s "$work/abi-$base.rtf" ]] && cp "$work/abi-$base.rtf" "$out/abiword-$base.rtf"
done
for src in *.md *.html; do
  pandoc -s -t rtf -o "$out/pandoc-${src%.*}.rtf" "$src"
done

# --- WordPad-style files, as its rich-edit control writes them ----------------------------------
wp_head='{\rtf1\ansi\ansicpg1252\deff0\nouicompat\deflang1033{\fonttbl{\f0\fnil\fcharset0 Calibri;}{\f1\fnil\fcharset2 Symbol;}{\f2\fswiss\fprq2\fcharset0 Arial;}}'
wp_colors='{\colortbl ;\red255\green0\blue0;\red0\green77\blue187;\red0\green176\blue80;}'
wp_gen='{\*\generator Riched20 10.0.19041}\viewkind4\uc1 '
wordpad() { printf '%s\r\n%s\r\n%s%s\r\n}\r\n' "$wp_head" "$wp_colors" "$wp_gen" "$2" >"$out/wordpad-$1.rtf"; }
wordpad plain '\pard\sa200\sl276\slmult1\f0\fs22\lang9 Call the dentist.\par
Buy milk\par
}'
wordpad looks '\pard\sa200\sl276\slmult1\qc\b\f0\fs28\lang9 Title\b0\fs22\par
\pard\sa200\sl276\slmult1\cf1\i red italic\cf0\i0  \ul under\ulnone  \strike gone\strike0  x\super 2\nosupersub  H\sub 2\nosupersub O\par
\pard\sa200\sl276\slmult1\qr\highlight3 green highlight\highlight0\par
\pard\sa200\sl276\slmult1\qj\f2\fs18 Justified Arial that runs on.\f0\fs22\par'
wordpad bullets '\pard{\pntext\f1\'"'"'B7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'"'"'B7}}\fi-360\li720\sa200\sl276\slmult1\f0\fs22\lang9 one\par
{\pntext\f1\'"'"'B7\tab}two\par
\pard{\pntext\f0 1.\tab}{\*\pn\pnlvlbody\pnf0\pnindent0\pnstart1\pndec{\pntxta.}}\fi-360\li720\sa200\sl276\slmult1 numbered\par
{\pntext\f0 2.\tab}next\par
\pard\sa200\sl276\slmult1 after\par'
wordpad unicode '\pard\sa200\sl276\slmult1\f0\fs22\lang9 caf\'"'"'e9 na\'"'"'efve \u8364?  \u20013?\u25991? \u-3971?\u-8930? \uc2\u12354??\uc1  end\par'
wordpad link '\pard\sa200\sl276\slmult1\f0\fs22\lang9 See {{\field{\*\fldinst{HYPERLINK "https://example.org/wp"}}{\fldrslt{\ul\cf2\cf2\ul the page}}}}\f0\fs22  now.\par
{{\field{\*\fldinst{HYPERLINK "mailto:a@example.org"}}{\fldrslt{\v hidden\v0\ul\cf2 mail}}}}\par'
wordpad hidden '\pard\sa200\sl276\slmult1\f0\fs22\lang9 shown \v secret\v0  shown {\v\cf1 red secret} {\v a}{\v\b b}{\v c}\par'
wordpad picture '\pard\sa200\sl276\slmult1\f0\fs22\lang9 pic {\pict{\*\picprop}\wmetafile8\picw16\pich16\picwgoal240\pichgoal240 0100090000030a0000000000}{\*\shppict{\pict\pngblip\picw4\pich4\picwgoal60\pichgoal60 '"$(echo "$png_b64" | base64 -d | od -An -tx1 | tr -d ' \n')"'}} done\par'
wordpad tabs '\pard\tx1440\tx2880\sa200\sl276\slmult1\f0\fs22\lang9 a\tab b\tab c\line d\par
\pard\li720\ri720\sb120\sa120 indented\par'

echo "wrote $(find "$out" -name '*.rtf' | wc -l) files to $out"
