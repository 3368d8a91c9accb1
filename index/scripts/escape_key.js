// Shared by the boxes' scripts: the last branches of the box's own keys,
// spliced in behind its others. Escape empties the box and shows
// everything again; a key the box does not take goes on as usual.

} else if (e.key === 'Escape') {
  q.value = '';
  filter();
} else {
  return;
}
e.preventDefault();
