// The markup of the list of functions and of the indexes' links to it.

#include "index_layout.h"

#include "index_text.h"
#include "output_names.h"
#include "paths.h"
#include "platform.h"
#include "run_state.h"

#include <cstring>

namespace {

// The pieces of every page of an index's kind, in the order they come.
const char kDocumentStart[] = "<html>\n<head>";
const char kCodePageStart[] = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
const char kPageCountStart[] = "<meta name=\"brindlewright-pages\" content=\"";
const char kTagEnd[] = "\">";
const char kTitleStart[] = "<title>Brindlewright - ";
const char kTitleEnd[] = "</title></head>\n";
const char kBodyStart[] = "<body>\n<p  style=\"font-size: 12pt\">\n<font style=\"font-size: 14pt\"><b>Brindlewright - ";
const char kTitleLineEnd[] = "</b></font><br>\n";
const char kDocumentEnd[] = "</body>\n</html>\n";

// The link up to the start page, under the title.
const char kStartPageLinkStart[] = "<font style=\"font-size: 9pt\">Start page: <a href=\"";
const char kUp[] = "../";
const char kFunctionsLinkBeside[] = " &middot; <a href=\"";
const char kFunctionsLinkText[] = "\">All functions";
const char kSmallLineEnd[] = "</font><br>\n";

// Each section begins with its heading, a line "<br><b>...</b><br>"; the
// foot begins with its own line.
const char kHeadingStart[] = "<br><b>";
const char kHeadingEnd[] = "</b><br>";
const char kUnreadFilesHeading[] = "<br><b><i>Files that could not be read</i></b><br>";
const char kEarlierPagesHeading[] = "<br><b><i>Pages from earlier runs</i></b><br>";
const char kFoldersBelowHeading[] = "<br><b><i>Folders below</i></b><br>";
const char kFootLine[] = "<br></p>";

// A line of a section: indented, a link or a name.
const char kLineStart[] = "<font style=\"margin-left: 30px\">";
const char kLinkStart[] = "<a href=\"";
const char kLinkEnd[] = "</a>";
const char kLineEnd[] = "</font><br>";
const char kNotWritten[] = " (not written)";
const char kCountStart[] = " (";
const char kOnePage[] = " page)";
const char kPages[] = " pages)";

const char kScriptEndLine[] = "</script>";  // the start page's script ends so

// The list of functions and the links to it.
const char kAllFunctionsOf[] = "All functions of ";

const char kEntryStart[] = "<a href=";  // the page's link: unquoted, as link segments need no quotes
const char kEntrySource[] = "</a> ";    // between the name and the source
const char kEntryFolder[] = " <a href=";
const char kEntryEnd[] = "</a>";
const char kNoName[] = "(no name)";  // shown for a page without a name

// The script of the list. The list itself is inside <noscript>: a browser
// that runs scripts keeps it as one text, unparsed, which opens a list of
// 100,000 entries in a blink, where laying out that many links takes
// seconds. The script reads its entries from that text, so no name is ever
// part of the script's own text, and shows the names, files and folders as
// text. It lays out only the rows in view, so that narrowing costs the same
// whatever matches; a link is taken over only when it is a relative link of
// the form the list writes.
const char kFunctionsScript[] = R"js(<script>
(function () {
  var data = document.getElementById('data'), view = document.getElementById('view');
  var space = document.getElementById('space'), rows = document.getElementById('rows');
  var box = document.getElementById('box'), q = document.getElementById('q'), n = document.getElementById('n');
  var lines = data.textContent.split('\n'), names = [], lower = [], pages = [], sources = [], folders = [], indexes = [];
  var safe = /^[A-Za-z0-9._~%\/-]+$/, entity = /&(amp|lt|gt|quot|#x[0-9A-F]+);/g, chars = {amp: '&', lt: '<', gt: '>', quot: '"'};
  function plain(s) {
    return s.indexOf('&') < 0 ? s : s.replace(entity, function (m, e) {
      return e.charAt(0) === '#' ? String.fromCodePoint(parseInt(e.slice(2), 16)) : chars[e];
    });
  }
  for (var i = 0; i < lines.length; i++) {
    var line = lines[i];
    if (line.lastIndexOf('<a href=', 0) !== 0) continue;
    var a = line.indexOf('>', 8), b = line.indexOf('</a> ', a), c = line.indexOf(' <a href=', b + 5);
    var d = line.indexOf('>', c + 9), e = line.indexOf('</a>', d);
    if (a < 0 || b < 0 || c < 0 || d < 0 || e < 0) continue;
    var page = line.slice(8, a), index = line.slice(c + 9, d);
    if (!safe.test(page) || !safe.test(index)) continue;
    names.push(plain(line.slice(a + 1, b)));
    lower.push(names[names.length - 1].toLowerCase());
    pages.push(page);
    sources.push(plain(line.slice(b + 5, c)));
    indexes.push(index);
    folders.push(plain(line.slice(d + 1, e)));
  }
  var total = names.length, shown = null, count = total, choice = 0, height = 0, narrowed = null;
  function text(k) { return String(k).replace(/\B(?=(\d{3})+(?!\d))/g, ','); }
  function at(k) { return shown ? shown[k] : k; }
  function link(href, label) {
    var a = document.createElement('a');
    a.setAttribute('href', href);
    a.textContent = label;
    return a;
  }
  function render() {
    var first = Math.max(0, Math.floor(view.scrollTop / height) - 10);
    var last = Math.min(count, first + Math.ceil(view.clientHeight / height) + 20);
    var out = document.createDocumentFragment();
    for (var k = first; k < last; k++) {
      var i = at(k), a = out.appendChild(link(pages[i], names[i]));
      if (k === choice) a.className = 'on';
      out.appendChild(document.createTextNode(' ' + sources[i] + ' '));
      out.appendChild(link(indexes[i], folders[i]));
      out.appendChild(document.createTextNode('\n'));
    }
    rows.style.top = first * height + 'px';
    rows.textContent = '';
    rows.appendChild(out);
  }
  function filter() {
    var t = q.value.toLowerCase();
    narrowed = q.value;
    shown = null;
    if (t) {
      shown = [];
      for (var i = 0; i < total; i++) if (lower[i].indexOf(t) >= 0) shown.push(i);
    }
    count = shown ? shown.length : total;
    choice = 0;
    n.textContent = text(count) + ' of ' + text(total);
    space.style.height = count * height + 'px';
    view.scrollTop = 0;
    render();
  }
  function choose(k) {
    if (k < 0 || k >= count) return;
    choice = k;
    if (k * height < view.scrollTop) view.scrollTop = k * height;
    else if ((k + 1) * height > view.scrollTop + view.clientHeight) view.scrollTop = (k + 1) * height - view.clientHeight;
    render();
  }
  // Back, Forward and a reload give the box what it held, and tell nobody:
  // the list follows the box, and Enter opens the row shown as chosen.
  function follow() { if (q.value !== narrowed) filter(); }
  q.addEventListener('input', filter);
  view.addEventListener('scroll', render);
  window.addEventListener('pageshow', follow);
  document.addEventListener('keydown', function (e) {
    if (e.key === '/' && e.target !== q && !e.ctrlKey && !e.altKey && !e.metaKey) {
      q.focus();
      e.preventDefault();
    }
  });
  q.addEventListener('keydown', function (e) {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      follow();
      choose(choice + (e.key === 'ArrowDown' ? 1 : -1));
    } else if (e.key === 'Enter') {
      follow();
      if (choice < count) location.href = new URL(pages[at(choice)], document.baseURI).href;
    } else if (e.key === 'Escape') {
      q.value = '';
      filter();
    } else {
      return;
    }
    e.preventDefault();
  });
  box.hidden = false;
  view.hidden = false;
  rows.textContent = 'x';
  height = rows.getBoundingClientRect().height || 18;
  if (location.hash.length > 1) {
    try { q.value = decodeURIComponent(location.hash.slice(1)); } catch (e) {}
  }
  filter();
  q.focus();
})();
</script>
)js";

// The start page's script: the box narrows the folders below, and Enter
// takes what was typed to the list of functions. The count says what both
// hold: the folders shown, and the names of the list that Enter will find,
// read from the list's names behind the foot (as the list holds them when
// the start page was written).
const char kStartPageScript[] = R"js(<script>
(function () {
  var box = document.getElementById('box'), q = document.getElementById('q'), n = document.getElementById('n');
  var data = document.getElementById('names'), functions = data ? data.textContent.split('\n') : [];
  functions = functions.filter(function (name) { return name; });  // no name is empty: see "(no name)"
  var rows = [], folders = [], links = document.getElementsByTagName('a'), narrowed = null;
  var entity = /&(amp|lt|gt|quot|#x[0-9A-F]+);/g, chars = {amp: '&', lt: '<', gt: '>', quot: '"'};
  for (var i = 0; i < links.length; i++) {
    var href = links[i].getAttribute('href') || '';
    if (href.indexOf('../') === 0 && /\/index\.htm$/.test(href)) {
      rows.push(links[i].parentNode);
      folders.push(links[i].textContent.toLowerCase());
    }
  }
  for (var j = 0; j < functions.length; j++)
    functions[j] = functions[j].replace(entity, function (m, e) {
      return e.charAt(0) === '#' ? String.fromCodePoint(parseInt(e.slice(2), 16)) : chars[e];
    }).toLowerCase();
  function text(k) { return String(k).replace(/\B(?=(\d{3})+(?!\d))/g, ','); }
  function filter() {
    var t = q.value.toLowerCase(), k = 0, f = 0, said = [];
    narrowed = q.value;
    for (var i = 0; i < rows.length; i++) {
      var on = folders[i].indexOf(t) >= 0;
      k += on ? 1 : 0;
      rows[i].hidden = !on;
      if (rows[i].nextElementSibling && rows[i].nextElementSibling.tagName === 'BR') rows[i].nextElementSibling.hidden = !on;
    }
    for (var j = 0; j < functions.length; j++) f += functions[j].indexOf(t) >= 0 ? 1 : 0;
    if (rows.length) said.push(text(k) + ' of ' + text(rows.length) + ' folders');
    if (data) said.push(text(f) + (f === 1 ? ' function' : ' functions'));
    n.textContent = said.join(', ');
  }
  // Back, Forward and a reload give the box what it held, and tell nobody.
  function follow() { if (q.value !== narrowed) filter(); }
  q.addEventListener('input', filter);
  window.addEventListener('pageshow', follow);
  document.addEventListener('keydown', function (e) {
    if (e.key === '/' && e.target !== q && !e.ctrlKey && !e.altKey && !e.metaKey) {
      q.focus();
      e.preventDefault();
    }
  });
  q.addEventListener('keydown', function (e) {
    if (e.key === 'Enter') {
      location.href = 'functions.htm' + (q.value ? '#' + encodeURIComponent(q.value) : '');
    } else if (e.key === 'Escape') {
      q.value = '';
      filter();
    } else {
      return;
    }
    e.preventDefault();
  });
  // The box stays in view while the folders it narrows scroll by.
  box.style.position = 'sticky';
  box.style.top = '0';
  box.style.display = 'inline-block';
  box.style.marginLeft = '0.3em';
  box.style.background = '#fff';
  box.hidden = false;
  filter();
  q.focus();
})();
</script>
)js";

// The list's names behind the start page's foot, as text that the browser
// neither shows nor runs; AppendEscaped leaves no "</script>" in them.
const char kNamesStart[] = "<script type=\"text/plain\" id=\"names\">\n";
const char kNamesEnd[] = "</script>\n";

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// A link segment as AppendLinkTarget writes one: letters, digits, -._~ and
// %XX, no other byte (no slash, so it names a file in the folder), and not
// "." or "..".
bool IsLinkSegment(std::string_view link)
{
    if (link.empty() || link == "." || link == "..")
        return false;
    for (size_t i = 0; i < link.size(); ++i) {
        char c = link[i];
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain)
            continue;
        if (c != '%' || i + 2 >= link.size() || !IsHexDigit(link[i + 1]) || !IsHexDigit(link[i + 2]))
            return false;
        i += 2;
    }
    return true;
}

// The text between start and the first end after it; false when there is none.
bool Cut(std::string_view* line, std::string_view start, std::string_view end, std::string_view* piece)
{
    if (!StartsWith(*line, start))
        return false;
    line->remove_prefix(start.size());
    size_t at = line->find(end);
    if (at == std::string_view::npos)
        return false;
    *piece = line->substr(0, at);
    line->remove_prefix(at + end.size());
    return true;
}

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A number of up to nine digits at the start of text; -1 when there is none.
int LeadingNumber(std::string_view text, size_t* length)
{
    int number = 0;
    size_t i = 0;
    for (; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i)
        number = number * 10 + (text[i] - '0');
    *length = i;
    return i > 0 ? number : -1;
}

// The folder as its index names it: its path from the top of its tree, or
// its own name when it is a top or in no tree.
std::string FolderTitle(std::string_view folder, int levels)
{
    std::vector<std::string_view> parts = PartsOf(folder);
    if (parts.empty())
        return std::string(folder);  // a root, as it is spelt
    size_t shown = levels > 0 ? static_cast<size_t>(levels) : 1;
    if (shown > parts.size())
        shown = parts.size();
    std::string title;
    for (size_t i = parts.size() - shown; i < parts.size(); ++i) {
        if (!title.empty())
            title += '\\';
        title += parts[i];
    }
    return title;
}


void AppendCodePage(std::string* out)
{
    if (const char* codePage = PlatformCodePageName()) {
        *out += kCodePageStart;
        *out += codePage;
        *out += kTagEnd;
    }
}

// Out of this output folder and up levels folders, into the top's output
// folder, ending in a slash.
void AppendUp(std::string* out, int levels)
{
    for (int i = 0; i <= levels; ++i)
        *out += kUp;
    AppendLinkTarget(out, kOutputFolderName);
    *out += '/';
}

// The link to the index of the folder path below: up out of this output
// folder, down through the path's parts, each escaped as one segment.
void AppendLinkBelow(std::string* out, std::string_view path)
{
    *out += kUp;
    for (std::string_view part : PartsOf(path)) {
        AppendLinkTarget(out, part);
        *out += '/';
    }
    AppendLinkTarget(out, kOutputFolderName);
    *out += '/';
    *out += kIndexFileName;
}

void AppendLine(std::string* out, std::string_view name, std::string_view after, bool utf8 = false)
{
    *out += kLineStart;
    AppendShownName(out, ShownName(name), utf8);
    *out += after;
    *out += kLineEnd;
    *out += '\n';
}

// Takes text off the end of *tail when *tail ends in it as the text writer
// puts it on disk: each line end as CR LF. Asks for no memory.
bool CutOnDisk(std::string_view* tail, std::string_view text)
{
    size_t at = tail->size();
    for (size_t i = text.size(); i-- > 0;) {
        if (text[i] == '\n') {
            if (at < 2 || (*tail)[at - 1] != '\n' || (*tail)[at - 2] != '\r')
                return false;
            at -= 2;
        } else {
            if (at < 1 || (*tail)[at - 1] != text[i])
                return false;
            --at;
        }
    }
    tail->remove_suffix(tail->size() - at);
    return true;
}

}  // namespace

std::string_view ShownName(std::string_view name) { return name.empty() ? std::string_view(kNoName) : name; }

void AppendIndexHead(std::string* index, std::string_view folder, int levels, int pages)
{
    std::string title = FolderTitle(folder, levels);
    *index += kDocumentStart;
    AppendCodePage(index);
    AppendPageCount(index, pages);
    *index += kTitleStart;
    AppendEscaped(index, title);
    *index += kTitleEnd;
    *index += kBodyStart;
    AppendEscaped(index, title);
    *index += kTitleLineEnd;
}

void AppendPageCount(std::string* index, int pages)
{
    *index += kPageCountStart;
    *index += std::to_string(pages);
    *index += kTagEnd;
}

bool ReadPageCount(std::string_view head, int* pages)
{
    size_t at = head.find(kPageCountStart);
    if (at == std::string_view::npos)
        return false;
    head.remove_prefix(at + strlen(kPageCountStart));
    size_t digits = 0;
    *pages = LeadingNumber(head, &digits);
    return *pages >= 0 && StartsWith(head.substr(digits), kTagEnd);
}

void AppendStartPageLink(std::string* index, std::string_view folder, int levels, bool functionsLink)
{
    std::vector<std::string_view> parts = PartsOf(folder);
    if (levels <= 0 || static_cast<size_t>(levels) >= parts.size())
        return;
    *index += kStartPageLinkStart;
    AppendUp(index, levels);
    *index += kIndexFileName;
    *index += kTagEnd;
    AppendEscaped(index, parts[parts.size() - 1 - static_cast<size_t>(levels)]);
    *index += kLinkEnd;
    if (functionsLink)
        AppendFunctionsLinkBeside(index, levels);
    *index += kSmallLineEnd;
}

bool ReadStartPageLink(std::string_view line, int* levels)
{
    if (!StartsWith(line, kStartPageLinkStart))
        return false;
    std::string_view href = line.substr(strlen(kStartPageLinkStart));
    int ups = 0;
    for (; StartsWith(href, kUp); href.remove_prefix(strlen(kUp)))
        ++ups;
    std::string rest;
    AppendLinkTarget(&rest, kOutputFolderName);
    rest += '/';
    rest += kIndexFileName;
    rest += kTagEnd;
    *levels = ups >= 2 && StartsWith(href, rest) ? ups - 1 : 0;
    return true;
}

void AppendSourceHeading(std::string* index, std::string_view source)
{
    *index += kHeadingStart;
    AppendEscaped(index, source);
    *index += kHeadingEnd;
    *index += '\n';
}

void AppendPageLink(std::string* index, std::string_view fileName, bool fileUtf8, std::string_view name,
                    bool nameUtf8)
{
    *index += kLineStart;
    *index += kLinkStart;
    AppendLinkTarget(index, fileName, fileUtf8);
    *index += kTagEnd;
    AppendShownName(index, ShownName(name), nameUtf8);
    *index += kLinkEnd;
    *index += kLineEnd;
    *index += '\n';
}

void AppendPageNotWritten(std::string* index, std::string_view name, bool utf8)
{
    AppendLine(index, name, kNotWritten, utf8);
}

void AppendUnreadFilesHeading(std::string* index)
{
    *index += kUnreadFilesHeading;
    *index += '\n';
}

void AppendUnreadFile(std::string* index, std::string_view name) { AppendLine(index, name, ""); }

void AppendEarlierPagesHeading(std::string* index)
{
    *index += kEarlierPagesHeading;
    *index += '\n';
}

void AppendFoldersBelow(std::string* index, const std::vector<FolderBelow>& below)
{
    if (below.empty())
        return;
    *index += kFoldersBelowHeading;
    *index += '\n';
    for (const FolderBelow& folder : below) {
        *index += kLineStart;
        *index += kLinkStart;
        AppendLinkBelow(index, folder.path);
        *index += kTagEnd;
        AppendEscaped(index, folder.path);
        *index += kLinkEnd;
        *index += kCountStart + std::to_string(folder.pages) + (folder.pages == 1 ? kOnePage : kPages);
        *index += kLineEnd;
        *index += '\n';
    }
}

void AppendIndexFoot(std::string* index, bool startPage, std::string_view names)
{
    *index += kFootLine;
    *index += '\n';
    if (startPage && !names.empty()) {
        *index += kNamesStart;
        *index += names;
        *index += kNamesEnd;
    }
    if (startPage)
        AppendStartPageScript(index);
    *index += kDocumentEnd;
}

bool IsSectionStart(std::string_view line)
{
    return line == kFootLine || (StartsWith(line, kHeadingStart) && EndsWith(line, kHeadingEnd));
}

bool IsFoldersBelowHeading(std::string_view line) { return line == kFoldersBelowHeading; }

bool ReadFolderLine(std::string_view line, FolderBelow* folder, bool* below)
{
    std::string_view start = line;
    if (!StartsWith(start, kLineStart))
        return false;
    start.remove_prefix(strlen(kLineStart));
    if (!StartsWith(start, kLinkStart))
        return false;
    line = start.substr(strlen(kLinkStart));
    static const std::string countStart = std::string(kLinkEnd) + kCountStart;
    size_t hrefEnd = line.find(kTagEnd);
    size_t shownEnd = line.find(countStart);
    if (hrefEnd == std::string_view::npos || shownEnd == std::string_view::npos || shownEnd < hrefEnd)
        return false;
    size_t shownStart = hrefEnd + strlen(kTagEnd);
    std::string_view shown = line.substr(shownStart, shownEnd - shownStart);
    std::string_view count = line.substr(shownEnd + countStart.size());
    size_t digits = 0;
    folder->pages = LeadingNumber(count, &digits);
    count.remove_prefix(digits);
    const char* unit = folder->pages == 1 ? kOnePage : kPages;
    if (StartsWith(count, kOnePage))
        unit = kOnePage;
    else if (StartsWith(count, kPages))
        unit = kPages;
    if (folder->pages < 0 || !StartsWith(count, unit) || count.substr(strlen(unit)) != kLineEnd)
        return false;
    *below = Unescaped(shown, &folder->path) && IsPathBelow(folder->path);
    return true;
}

bool EndsAsAnIndex(std::string_view tail)
{
    // The end of the document, after the foot's line or the start page's script.
    if (!CutOnDisk(&tail, kDocumentEnd) || !CutOnDisk(&tail, "\n"))
        return false;
    return EndsWith(tail, kFootLine) || EndsWith(tail, kScriptEndLine);
}

bool EndsAfterItsScript(std::string_view tail)
{
    return CutOnDisk(&tail, kDocumentEnd) && CutOnDisk(&tail, "\n") && EndsWith(tail, kScriptEndLine);
}

std::string CountText(size_t count)
{
    std::string digits = std::to_string(count);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

void AppendFunctionsHead(std::string* out, std::string_view top, size_t count)
{
    std::string topName = FolderTitle(top, 0);
    *out += kDocumentStart;
    AppendCodePage(out);
    *out += "<base href=\"../\">";
    *out += kTitleStart;
    *out += kAllFunctionsOf;
    AppendEscaped(out, topName);
    *out += "</title>\n<style>pre { font-family: inherit; } a.on { background: #cde; }\n"
            "#view { height: calc(100vh - 120px); overflow: auto; } #space { position: relative; }\n"
            "#rows { position: absolute; top: 0; margin: 0; line-height: 1.4; }</style></head>\n";
    *out += kBodyStart;
    *out += kAllFunctionsOf;
    AppendEscaped(out, topName);
    *out += kTitleLineEnd;
    *out += kStartPageLinkStart;
    AppendLinkTarget(out, kOutputFolderName);
    *out += '/';
    *out += kIndexFileName;
    *out += kTagEnd;
    AppendEscaped(out, topName);
    *out += kLinkEnd;
    *out += ", " + CountText(count) + (count == 1 ? " function" : " functions") + kSmallLineEnd;
    *out += "<span id=\"box\" hidden><input id=\"q\" size=\"40\" autofocus> <span id=\"n\"></span></span></p>\n"
            "<div id=\"view\" hidden><div id=\"space\"><pre id=\"rows\"></pre></div></div>\n"
            "<noscript id=\"data\"><pre id=\"all\">\n";
}

void AppendFunctionEntry(std::string* out, const FunctionEntry& entry, std::string_view folderLink)
{
    *out += kEntryStart;
    *out += folderLink;
    *out += entry.link;
    *out += '>';
    AppendShownName(out, entry.name.empty() ? std::string_view(kNoName) : std::string_view(entry.name), entry.utf8);
    *out += kEntrySource;
    AppendEscaped(out, entry.source);
    *out += kEntryFolder;
    *out += folderLink;
    *out += kIndexFileName;
    *out += '>';
    if (entry.folder.empty())
        *out += '.';  // the top itself
    else
        AppendEscaped(out, entry.folder);
    *out += kEntryEnd;
    *out += '\n';
}

void AppendFunctionsFoot(std::string* out)
{
    *out += "</pre></noscript>\n";
    *out += kFunctionsScript;
    *out += kDocumentEnd;
}

std::string FolderLinkFromTop(std::string_view folder)
{
    std::string link;
    size_t start = 0;
    for (size_t i = 0; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != '\\')
            continue;
        if (i > start) {
            AppendLinkTarget(&link, folder.substr(start, i - start));
            link += '/';
        }
        start = i + 1;
    }
    AppendLinkTarget(&link, kOutputFolderName);
    link += '/';
    return link;
}

const std::string& FolderLinkOf(FolderLinks* links, const std::string& folder)
{
    auto link = links->find(folder);
    if (link == links->end())
        link = links->emplace(folder, FolderLinkFromTop(folder)).first;
    return link->second;
}

bool ReadFunctionEntry(std::string_view line, FunctionEntry* entry, FolderLinks* links)
{
    std::string_view href, shown, source, folderHref, folder;
    if (!Cut(&line, kEntryStart, ">", &href) || !Cut(&line, "", kEntrySource, &shown) ||
        !Cut(&line, "", kEntryFolder, &source) || !Cut(&line, "", ">", &folderHref) ||
        !Cut(&line, "", kEntryEnd, &folder) || !line.empty())
        return false;
    // The folder's link is its output folder and the index in it; the
    // page's is the same output folder and one file in it.
    size_t indexLength = strlen(kIndexFileName);
    if (folderHref.size() <= indexLength || folderHref.substr(folderHref.size() - indexLength) != kIndexFileName)
        return false;
    std::string_view outputLink = folderHref.substr(0, folderHref.size() - indexLength);
    if (!StartsWith(href, outputLink))
        return false;
    std::string_view link = href.substr(outputLink.size());
    size_t endLength = strlen(kPageFileEnd);
    if (!IsLinkSegment(link) || link.size() < endLength || link.substr(link.size() - endLength) != kPageFileEnd)
        return false;
    if (shown.empty() || !UnescapedName(shown, &entry->name, &entry->utf8) || !Unescaped(source, &entry->source))
        return false;  // an empty name is written as "(no name)"
    if (folder == ".") {
        entry->folder.clear();
    } else if (!Unescaped(folder, &entry->folder)) {
        return false;
    }
    // A folder is looked at once: its link is made only once it stays below the top.
    auto known = links->find(entry->folder);
    if (known == links->end()) {
        if (!entry->folder.empty() && !IsPathBelow(entry->folder))
            return false;
        known = links->emplace(entry->folder, FolderLinkFromTop(entry->folder)).first;
    }
    if (known->second != outputLink)
        return false;  // a link that would lead elsewhere than its folder shows
    if (entry->name == kNoName && link == kPageFileEnd)
        entry->name.clear();
    entry->link = std::string(link);
    return true;
}

void AppendFunctionsLinkBeside(std::string* index, int levels)
{
    *index += kFunctionsLinkBeside;
    AppendUp(index, levels);
    *index += kFunctionsFileName;
    *index += kFunctionsLinkText;
    *index += kLinkEnd;
}

void AppendStartPageFunctions(std::string* index, long count)
{
    *index += "<font style=\"font-size: 9pt\">";
    *index += kLinkStart;
    *index += kFunctionsFileName;
    *index += kFunctionsLinkText;
    if (count >= 0)
        *index += kCountStart + CountText(static_cast<size_t>(count)) + ")";
    *index += kLinkEnd;
    *index += "</font>";
    *index += "<span id=\"box\" hidden> <input id=\"q\" size=\"30\" autofocus> <span id=\"n\"></span></span><br>\n";
}

void AppendStartPageName(std::string* names, std::string_view name, bool utf8)
{
    AppendShownName(names, ShownName(name), utf8);
    *names += '\n';
}

void AppendStartPageScript(std::string* index) { *index += kStartPageScript; }
