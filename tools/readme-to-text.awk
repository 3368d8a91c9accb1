# README.md as the plain text of the release's README.txt: the user's guide
# up to the section for people who build the program, without pictures and
# markup, headings underlined. Plain POSIX awk, so that any awk gives the
# same bytes; scripts/release.sh adds the CR LF line ends.
#
#   awk -f tools/readme-to-text.awk README.md

function underline(text, mark,    line) {
  line = text
  gsub(/./, mark, line)
  return text "\n" line
}

# [text](address) becomes text.
function without_links(line,    link, text) {
  while (match(line, /\[[^]]*\]\([^)]*\)/)) {
    link = substr(line, RSTART, RLENGTH)
    text = substr(link, 2, index(link, "](") - 2)
    line = substr(line, 1, RSTART - 1) text substr(line, RSTART + RLENGTH)
  }
  return line
}

/^## Building it/ { exit }
/^!\[/ { next }                       # a picture
/^```/ { in_code = !in_code; next }   # a fenced block is indented instead

{
  line = $0
  if (in_code) {
    line = "    " line
  } else if (line ~ /^# /) {
    line = underline(substr(line, 3), "=")
  } else if (line ~ /^## /) {
    line = underline(substr(line, 4), "-")
  } else if (line ~ /^### /) {
    line = underline(substr(line, 5), "-")
  } else {
    line = without_links(line)
    gsub(/\*\*/, "", line)
    gsub(/`/, "", line)
  }
  # One empty line at most, where pictures were taken out.
  if (line == "" && blank) next
  blank = line == ""
  print line
}
