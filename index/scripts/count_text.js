// Shared by the boxes' scripts: a count as the pages show it, thousands
// separated by commas ("2,978"), as CountText writes it in the pages.

function text(k) { return String(k).replace(/\B(?=(\d{3})+(?!\d))/g, ','); }
