// Shared by the boxes' scripts: "/" typed anywhere but in the box q puts
// the typing into the box, and is not typed into it.

document.addEventListener('keydown', function (e) {
  if (e.key === '/' && e.target !== q && !e.ctrlKey && !e.altKey && !e.metaKey) {
    q.focus();
    e.preventDefault();
  }
});
