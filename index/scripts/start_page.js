// The start page's script: the box narrows the folders below, and Enter
// takes what was typed to the list of functions. The count says what both
// hold: the folders shown, and the names of the list that Enter will find,
// read from the list's names behind the foot (as the list holds them when
// the start page was written).
//
// This opening comment stays out of the page; a line "// shared: NAME.js"
// takes that file's lines (cmake/embed_script.cmake).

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
  // shared: count_text.js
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
  // shared: slash_key.js
  q.addEventListener('keydown', function (e) {
    if (e.key === 'Enter') {
      location.href = 'functions.htm' + (q.value ? '#' + encodeURIComponent(q.value) : '');
    // shared: escape_key.js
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
