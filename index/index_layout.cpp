// The markup of the list of functions and of the indexes' links to it.

#include "index_layout.h"

#include "index_text.h"
#include "page_index.h"
#include "platform.h"
#include "run_state.h"
#include "tree_index.h"

#include <cstring>

const char kFunctionsFileName[] = "functions.htm";

namespace {

const char kEntryStart[] = "<a href=";  // the page's link: unquoted, as link segments need no quotes
const char kEntrySource[] = "</a> ";    // between the name and the source
const char kEntryFolder[] = " <a href=";
const char kEntryEnd[] = "</a>";
const char kNoName[] = "(no name)";
const char kPageFileEnd[] = ".html";

// The script of the list. It reads the entries from the list itself, so no
// name is ever part of the script's text; what it shows, it takes over as
// text or copies as elements. A narrowed list shows its first entries only:
// a few hundred lines are laid out at once, however many match.
const char kFunctionsScript[] = R"js(<script>
(function () {
  var all = document.getElementById('all'), found = document.getElementById('found');
  var box = document.getElementById('box'), q = document.getElementById('q'), n = document.getElementById('n');
  var links = all.getElementsByTagName('a'), total = links.length >> 1, names = new Array(total);
  for (var i = 0; i < total; i++) names[i] = links[2 * i].textContent.toLowerCase();
  var limit = 500, shown = null, chosen = null, choice = 0;
  function text(k) { return String(k).replace(/\B(?=(\d{3})+(?!\d))/g, ','); }
  function count() { return shown ? Math.min(shown.length, limit) : total; }
  function choose(k) {
    if (chosen) chosen.className = '';
    chosen = null;
    choice = k;
    if (k < count()) {
      chosen = shown ? found.children[2 * k] : links[2 * k];
      chosen.className = 'on';
    }
  }
  function filter() {
    var t = q.value.toLowerCase();
    if (chosen) chosen.className = '';
    chosen = null;
    shown = null;
    if (t) {
      shown = [];
      for (var i = 0; i < total; i++) if (names[i].indexOf(t) >= 0) shown.push(i);
      var rows = document.createDocumentFragment();
      for (var j = 0; j < shown.length && j < limit; j++) {
        var a = links[2 * shown[j]];
        rows.appendChild(a.cloneNode(true));
        rows.appendChild(a.nextSibling.cloneNode(false));
        rows.appendChild(links[2 * shown[j] + 1].cloneNode(true));
        rows.appendChild(document.createTextNode('\n'));
      }
      if (shown.length > limit)
        rows.appendChild(document.createTextNode('... and ' + text(shown.length - limit) + ' more: type more of the name\n'));
      found.textContent = '';
      found.appendChild(rows);
    }
    all.hidden = !!shown;
    found.hidden = !shown;
    n.textContent = text(shown ? shown.length : total) + ' of ' + text(total);
    choose(0);
  }
  q.addEventListener('input', filter);
  q.addEventListener('keydown', function (e) {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      var k = choice + (e.key === 'ArrowDown' ? 1 : -1);
      if (k >= 0 && k < count()) {
        choose(k);
        chosen.scrollIntoView({block: 'nearest'});
      }
    } else if (e.key === 'Enter') {
      if (chosen) location.href = chosen.href;
    } else if (e.key === 'Escape') {
      q.value = '';
      filter();
    } else {
      return;
    }
    e.preventDefault();
  });
  box.hidden = false;
  if (location.hash.length > 1) {
    try { q.value = decodeURIComponent(location.hash.slice(1)); } catch (e) {}
  }
  filter();
  q.focus();
})();
</script>
)js";

// The start page's script: the box narrows the folders below, and Enter
// takes what was typed to the list of functions.
const char kStartPageScript[] = R"js(<script>
(function () {
  var box = document.getElementById('box'), q = document.getElementById('q'), n = document.getElementById('n');
  var rows = [], names = [], links = document.getElementsByTagName('a');
  for (var i = 0; i < links.length; i++) {
    var href = links[i].getAttribute('href') || '';
    if (href.indexOf('../') === 0 && /\/index\.htm$/.test(href)) {
      rows.push(links[i].parentNode);
      names.push(links[i].textContent.toLowerCase());
    }
  }
  function text(k) { return String(k).replace(/\B(?=(\d{3})+(?!\d))/g, ','); }
  function filter() {
    var t = q.value.toLowerCase(), k = 0;
    for (var i = 0; i < rows.length; i++) {
      var on = names[i].indexOf(t) >= 0;
      k += on ? 1 : 0;
      rows[i].hidden = !on;
      if (rows[i].nextElementSibling && rows[i].nextElementSibling.tagName === 'BR') rows[i].nextElementSibling.hidden = !on;
    }
    n.textContent = rows.length ? text(k) + ' of ' + text(rows.length) + ' folders' : '';
  }
  q.addEventListener('input', filter);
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
  box.hidden = false;
  filter();
  q.focus();
})();
</script>
)js";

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

void AppendUp(std::string* out, int levels)
{
    for (int i = 0; i <= levels; ++i)
        *out += "../";
    AppendLinkTarget(out, kOutputFolderName);
    *out += '/';
}

}  // namespace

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

void AppendFunctionsHead(std::string* out, std::string_view topName, size_t count)
{
    *out += "<html>\n<head>";
    if (const char* codePage = PlatformCodePageName()) {
        *out += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
        *out += codePage;
        *out += "\">";
    }
    *out += "<base href=\"../\"><title>Brindlewright - All functions of ";
    AppendEscaped(out, topName);
    *out += "</title>\n<style>pre { font-family: inherit; } a.on { background: #cde; }</style></head>\n<body>\n"
            "<p  style=\"font-size: 12pt\">\n<font style=\"font-size: 14pt\"><b>Brindlewright - All functions of ";
    AppendEscaped(out, topName);
    *out += "</b></font><br>\n<font style=\"font-size: 9pt\">Start page: <a href=\"";
    AppendLinkTarget(out, kOutputFolderName);
    *out += "/index.htm\">";
    AppendEscaped(out, topName);
    *out += "</a>, " + CountText(count) + (count == 1 ? " function" : " functions") + "</font><br>\n";
    *out += "<span id=\"box\" hidden><input id=\"q\" size=\"40\" autofocus> <span id=\"n\"></span></span></p>\n"
            "<pre id=\"all\">\n";
}

void AppendFunctionEntry(std::string* out, const FunctionEntry& entry, std::string_view folderLink)
{
    *out += kEntryStart;
    *out += folderLink;
    *out += entry.link;
    *out += '>';
    AppendEscaped(out, entry.name.empty() ? std::string_view(kNoName) : std::string_view(entry.name));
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
    *out += "</pre><pre id=\"found\" hidden></pre>\n";
    *out += kFunctionsScript;
    *out += "</body>\n</html>\n";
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

bool ReadFunctionEntry(std::string_view line, FunctionEntry* entry, std::string* folderLink)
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
    if (!Unescaped(shown, &entry->name) || !Unescaped(source, &entry->source))
        return false;
    if (folder == ".") {
        entry->folder.clear();
    } else if (!Unescaped(folder, &entry->folder) || !IsPathBelow(entry->folder)) {
        return false;
    }
    *folderLink = FolderLinkFromTop(entry->folder);
    if (*folderLink != outputLink)
        return false;  // a link that would lead elsewhere than its folder shows
    if (entry->name == kNoName && link == kPageFileEnd)
        entry->name.clear();
    entry->link = std::string(link);
    return true;
}

void AppendFunctionsLinkBeside(std::string* index, int levels)
{
    *index += " &middot; <a href=\"";
    AppendUp(index, levels);
    *index += kFunctionsFileName;
    *index += "\">All functions</a>";
}

void AppendStartPageFunctions(std::string* index, long count)
{
    *index += "<font style=\"font-size: 9pt\"><a href=\"";
    *index += kFunctionsFileName;
    *index += "\">All functions";
    if (count >= 0)
        *index += " (" + CountText(static_cast<size_t>(count)) + ")";
    *index += "</a></font>";
    *index += "<span id=\"box\" hidden> <input id=\"q\" size=\"30\" autofocus> <span id=\"n\"></span></span><br>\n";
}

void AppendStartPageScript(std::string* index) { *index += kStartPageScript; }
