# README.md as the plain text of the release's README.txt: the user's guide
# up to the section for people who build the program, without pictures and
# markup, headings underlined, tables laid out in columns. Plain POSIX awk,
# so that any awk gives the same bytes; scripts/release.sh adds the byte
# order mark and the CR LF line ends.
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

function plain(line) {
  line = without_links(line)
  gsub(/\*\*/, "", line)
  gsub(/`/, "", line)
  return line
}

function spaces(count,    text) {
  text = ""
  while (count-- > 0) text = text " "
  return text
}

# One empty line at most, where pictures were taken out.
function emit(line) {
  if (line == "" && blank) return
  blank = line == ""
  print line
}

# A table row's cells, trimmed and without markup, into cell[rows, 1..n].
function add_row(line,    parts, n, i, text) {
  sub(/^\|/, "", line)
  sub(/\|[ \t]*$/, "", line)
  n = split(line, parts, "|")
  if (parts[1] ~ /^[ \t]*-+[ \t]*$/) return   # the rule under the header
  ++rows
  for (i = 1; i <= n; ++i) {
    text = plain(parts[i])
    gsub(/^[ \t]+|[ \t]+$/, "", text)
    cell[rows, i] = text
    if (length(text) > width[i]) width[i] = length(text)
  }
  if (n > columns) columns = n
}

# Splits text into lines of at most room characters, at spaces, into
# piece[1..]; gives their number. A word longer than room has a line of its own.
function wrap(text, room,    words, n, w, line, count) {
  n = split(text, words, " ")
  count = 0
  line = ""
  for (w = 1; w <= n; ++w) {
    if (line != "" && length(line) + 1 + length(words[w]) > room) {
      piece[++count] = line
      line = words[w]
    } else {
      line = line == "" ? words[w] : line " " words[w]
    }
  }
  piece[++count] = line
  return count
}

# The table in columns two spaces apart, a rule of dashes under the header;
# the widest columns are narrowed, their cells wrapped, until a row fits in
# 100 characters.
function flush_table(    r, i, k, total, widest, height, count, line, rule) {
  if (rows == 0) return
  total = 2 * (columns - 1)
  for (i = 1; i <= columns; ++i) total += width[i]
  while (total > 100) {
    widest = 1
    for (i = 2; i <= columns; ++i) if (width[i] > width[widest]) widest = i
    if (width[widest] <= 12) break
    --width[widest]
    --total
  }
  for (r = 1; r <= rows; ++r) {
    height = 1
    for (i = 1; i <= columns; ++i) {
      count = wrap(cell[r, i], width[i])
      for (k = 1; k <= count; ++k) lines[i, k] = piece[k]
      lines[i, 0] = count
      if (count > height) height = count
    }
    for (k = 1; k <= height; ++k) {
      line = ""
      for (i = 1; i <= columns; ++i) {
        text = k <= lines[i, 0] ? lines[i, k] : ""
        line = line text (i < columns ? spaces(width[i] + 2 - length(text)) : "")
      }
      sub(/ +$/, "", line)
      emit(line)
    }
    if (r == 1) {
      rule = ""
      for (i = 1; i <= columns; ++i) {
        line = spaces(width[i])
        gsub(/ /, "-", line)
        rule = rule (i > 1 ? "  " : "") line
      }
      emit(rule)
    }
  }
  for (i = 1; i <= columns; ++i) width[i] = 0
  rows = 0
  columns = 0
}

/^## Building it/ { flush_table(); exit }
/^\|/ && !in_code { add_row($0); next }
{ flush_table() }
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
    line = plain(line)
  }
  emit(line)
}
END { flush_table() }
