"""A tree of a UTF-8 source and a code page 1252 source with the same names,
and a method documented in three headers, read in headless Chromium through
chromedriver: the list of functions, the start page, every folder's index and
every page show each name as the source spells it, every link opens, and no
page replaced another. From a file URL and from a web server.

    utf8_and_numbered.py TOP       (a tree that /s has run over)
"""

import functools
import http.server
import os
import sys
import threading
import urllib.parse

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from headless import file_url, start_browser  # noqa: E402

# Every page of the tree by its name, in the list's order of names; the
# three of one name by their sources, in run order.
NAMES = ['isEqualTo', 'isEqualTo', 'isEqualTo', 'Overview', 'Stra\u00dfe', 'Stra\u00dfe', '\u65e5\u672c::\u8a9e']
SOURCES_OF_ONE_NAME = ['OSArray.h', 'OSDictionary.h', 'OSSet.h']
# What the UTF-8 pages say, as their source spells it, by source and name.
UTF8_TEXTS = {('utf8.cpp', '\u65e5\u672c::\u8a9e'): '\u00fc: a letter',
              ('utf8.cpp', 'Stra\u00dfe'): 'Gr\u00fc\u00dfe aus \u65e5\u672c'}

failures = []


def fail(text):
    failures.append(text)
    print('FAIL: ' + text, file=sys.stderr)


def listed(driver):
    """The entries of the list as laid out: name, page link, source, folder."""
    return driver.execute_script("""
        var links = document.getElementById('rows').getElementsByTagName('a'), rows = [];
        for (var i = 0; i + 1 < links.length; i += 2)
            rows.push([links[i].textContent, links[i].href, links[i].nextSibling.textContent.trim(),
                       links[i + 1].textContent]);
        return rows;""")


def check_page(driver, href, name, source, where):
    """The page at href opens, titled with its source and name; a UTF-8 page
    is read as UTF-8 and shows its text as the source spells it."""
    driver.get(href)
    heading = driver.find_elements(By.TAG_NAME, 'b')
    if driver.title != source + ' - ' + name or not heading or heading[0].text != name:
        fail('%s: %s, linked as "%s" of %s, is titled "%s"' % (where, href, name, source, driver.title))
    text = UTF8_TEXTS.get((source, name))
    if text is not None:
        if driver.execute_script('return document.characterSet') != 'UTF-8':
            fail('%s: %s is not read as UTF-8' % (where, href))
        if text not in driver.find_element(By.TAG_NAME, 'body').text:
            fail('%s: %s does not show "%s"' % (where, href, text))


def check_list(driver, base, where):
    driver.get(base + 'Brindlewright/functions.htm')
    rows = listed(driver)
    if sorted(r[0] for r in rows) != sorted(NAMES) or [r[0] for r in rows][:3] != NAMES[:3]:
        fail('%s: the list shows %s' % (where, [r[0] for r in rows]))
    if [r[2] for r in rows if r[0] == 'isEqualTo'] != SOURCES_OF_ONE_NAME:
        fail('%s: the pages of one name come from %s' % (where, [r[2] for r in rows if r[0] == 'isEqualTo']))
    if len({r[1] for r in rows}) != len(rows):
        fail('%s: two entries link one page' % where)
    box = driver.find_element(By.ID, 'q')
    for typed, count in (('isequal', 3), ('\u65e5\u672c', 1), ('stra\u00dfe', 2)):
        box.send_keys(Keys.ESCAPE)
        box.send_keys(typed)
        if driver.find_element(By.ID, 'n').text != '%d of %d' % (count, len(NAMES)):
            fail('%s: "%s" counts "%s"' % (where, typed, driver.find_element(By.ID, 'n').text))
    for name, href, source, folder in rows:
        check_page(driver, href, name, source, where + ', the list')


def check_indexes(driver, base, where):
    driver.get(base + 'Brindlewright/index.htm')
    link = driver.find_element(By.PARTIAL_LINK_TEXT, 'All functions (').text
    if link != 'All functions (%d)' % len(NAMES):
        fail('%s: the start page links "%s"' % (where, link))
    # Its box counts the names of the list that Enter will find, as written.
    box = driver.find_element(By.ID, 'q')
    for typed, count in (('stra\u00dfe', '2 functions'), ('\u65e5\u672c', '1 function'), ('isequal', '3 functions')):
        box.send_keys(Keys.ESCAPE)
        box.send_keys(typed)
        if not driver.find_element(By.ID, 'n').text.endswith(count):
            fail('%s: the start page counts "%s" for "%s"' % (where, driver.find_element(By.ID, 'n').text, typed))
    indexes = [a.get_attribute('href') for a in driver.find_elements(By.TAG_NAME, 'a')
               if a.get_attribute('href').endswith('/Brindlewright/index.htm')]
    shown = []
    for index in [base + 'Brindlewright/index.htm'] + indexes:
        driver.get(index)
        # Each page under the heading of its source file.
        pages = driver.execute_script("""
            var source = null, pages = [], all = document.querySelectorAll('b, a');
            for (var i = 1; i < all.length; i++) {
                if (all[i].tagName === 'B') source = all[i].textContent;
                else if (/\\.html$/.test(all[i].href)) pages.push([all[i].textContent, all[i].href, source]);
            }
            return pages;""")
        for name, href, source in pages:
            shown.append(name)
            check_page(driver, href, name, source, where + ', ' + index[len(base):])
    if sorted(shown) != sorted(NAMES):
        fail('%s: the indexes show %s' % (where, shown))


def serve(top):
    class Bytes(http.server.SimpleHTTPRequestHandler):
        """Serves a path's bytes as the file's name, as a web server on
        Linux does: names of code page 1252 are no UTF-8 there."""

        def translate_path(self, path):
            path = path.split('?', 1)[0].split('#', 1)[0]
            full = os.fsencode(self.directory)
            for part in urllib.parse.unquote_to_bytes(path).split(b'/'):
                if part not in (b'', b'.', b'..'):
                    full = os.path.join(full, part)
            return os.fsdecode(full)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Bytes, directory=top))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


TOP = sys.argv[1]
driver = start_browser()
server = serve(TOP)
try:
    for base, where in ((file_url(TOP) + '/', 'from disk'),
                        ('http://127.0.0.1:%d/' % server.server_address[1], 'from a web server')):
        check_list(driver, base, where)
        check_indexes(driver, base, where)
finally:
    driver.quit()
    server.shutdown()
if failures:
    sys.exit(1)
print('%d pages of names in UTF-8, code page 1252 and one name three times, each read as written and every '
      'link opened, from disk and from a web server' % len(NAMES))
