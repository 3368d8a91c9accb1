// The script of the list of functions (functions.htm). The list itself is
// inside <noscript>: a browser that runs scripts keeps it as one text,
// unparsed, which opens a list of 100,000 entries in a blink, where laying
// out that many links takes seconds. The script reads its entries from that
// text, so no name is ever part of the script's own text, and shows the
// names, files and folders as text. It lays out only the rows in view, so
// that narrowing costs the same whatever matches; a link is taken over only
// when it is a relative link of the form the list writes.
//
// This opening comment stays out of the page; a line "// shared: NAME.js"
// takes that file's lines (cmake/embed_script.cmake).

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
  // shared: count_text.js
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
  // shared: slash_key.js
  q.addEventListener('keydown', function (e) {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      follow();
      choose(choice + (e.key === 'ArrowDown' ? 1 : -1));
    } else if (e.key === 'Enter') {
      follow();
      if (choice < count) location.href = new URL(pages[at(choice)], document.baseURI).href;
    // shared: escape_key.js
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
