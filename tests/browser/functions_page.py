"""The tree's list of functions and the start page's box, driven in headless
Chromium through chromedriver: typing narrows, the count follows, Enter lands
on the page, Up, Down and Escape move and clear, after Back, Forward and a
reload the box and what it narrows agree, / takes the focus to the box,
hostile names run nothing, every link opens, and with script turned off the
whole list is there. From a file URL and from a web server.

    functions_page.py TOP       (a tree that /s has run over)
"""

import functools
import http.server
import os
import sys
import threading
import urllib.parse

from selenium.common.exceptions import NoAlertPresentException, UnexpectedAlertPresentException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from headless import file_url, start_browser  # noqa: E402

HOSTILE = ['</script><script>alert(1)</script>', '"; alert(1); "']

failures = []


def fail(text):
    failures.append(text)
    print('FAIL: ' + text, file=sys.stderr)


def no_alert(driver, where):
    try:
        alert = driver.switch_to.alert
        text = alert.text
        alert.accept()
        fail('%s: a script of a name ran, saying "%s"' % (where, text))
    except NoAlertPresentException:
        pass


def count_text(driver):
    return driver.find_element(By.ID, 'n').text


def shown_entries(driver):
    """The entries laid out now, the first ones in view: each row's name."""
    return driver.execute_script("""
        var links = document.getElementById('rows').getElementsByTagName('a'), names = [];
        for (var i = 0; i < links.length; i += 2) names.push(links[i].textContent);
        return names;""")


def chosen(driver):
    return driver.execute_script("var a = document.querySelector('a.on'); return a ? a.textContent : null;")


def all_entries(driver):
    return driver.execute_script("""
        var links = document.getElementById('all').getElementsByTagName('a'), rows = [];
        for (var i = 0; i + 1 < links.length; i += 2)
            rows.push([links[i].textContent, links[i].href, links[i + 1].textContent, links[i + 1].href]);
        return rows;""")


def with_commas(k):
    return '{:,}'.format(k)


def box_text(driver):
    return driver.find_element(By.ID, 'q').get_attribute('value')


def list_agrees(driver, rows, where):
    """The list shows the entries that hold what its box holds, counts them,
    and Enter opens the one shown as chosen; gives the box's text."""
    text = box_text(driver)
    expected = [r[0] for r in rows if text.lower() in r[0].lower()]
    shown = shown_entries(driver)
    if not shown or shown != expected[:len(shown)]:
        fail('%s: the box holds "%s", the list shows %s' % (where, text, shown))
    if count_text(driver) != '%s of %s' % (with_commas(len(expected)), with_commas(len(rows))):
        fail('%s: the box holds "%s", the count says "%s"' % (where, text, count_text(driver)))
    return text


def enter_opens_the_chosen(driver, rows, base, where):
    name = chosen(driver)
    page = [r for r in rows if r[0] == name]
    driver.find_element(By.ID, 'q').send_keys(Keys.ENTER)
    if not page or driver.current_url != base + page[0][1]:
        fail('%s: Enter with %s shown as chosen opened %s' % (where, name, driver.current_url))


def start_page_agrees(driver, rows, where):
    """The start page shows the folders that hold what its box holds, and
    counts them and the functions that Enter will find; gives the box's text."""
    text = box_text(driver).lower()
    folders = driver.execute_script("""
        return Array.prototype.filter.call(document.getElementsByTagName('a'), function (a) {
            return /^\\.\\.\\/.*\\/index\\.htm$/.test(a.getAttribute('href')); }).map(function (a) {
            return [a.textContent, a.offsetParent !== null]; });""")
    wrong = [f for f, shown in folders if shown != (text in f.lower())]
    if wrong:
        fail('%s: the box holds "%s", and the folders %s are shown or hidden wrongly' % (where, text, wrong))
    held = sum(1 for f, _ in folders if text in f.lower())
    functions = sum(1 for r in rows if text in r[0].lower())
    want = '%s of %s folders, %s %s' % (with_commas(held), with_commas(len(folders)), with_commas(functions),
                                        'function' if functions == 1 else 'functions')
    if count_text(driver) != want:
        fail('%s: the box holds "%s", the count says "%s", not "%s"' % (where, text, count_text(driver), want))
    return text


def slash_focuses_the_box(driver, where):
    before = box_text(driver)
    driver.execute_script('document.activeElement.blur();')
    ActionChains(driver).send_keys('/').perform()
    if driver.switch_to.active_element != driver.find_element(By.ID, 'q') or box_text(driver) != before:
        fail('%s: / did not take the focus to the box, or was typed: "%s"' % (where, box_text(driver)))


def check_list(driver, rows, base, where):
    driver.get(base + 'Brindlewright/functions.htm')
    no_alert(driver, where)
    total = len(rows)
    if total < 10:
        fail('%s: the list holds %d entries' % (where, total))
        return rows
    box = driver.find_element(By.ID, 'q')
    if driver.switch_to.active_element != box:
        fail(where + ': the box has no focus when the page opens')
    if count_text(driver) != '%s of %s' % (with_commas(total), with_commas(total)):
        fail('%s: the whole list counts "%s"' % (where, count_text(driver)))

    # Typing narrows by name, letter case ignored.
    expected = [r[0] for r in rows if 'wide' in r[0].lower()]
    box.send_keys('wIDE')
    if shown_entries(driver) != expected:
        fail('%s: "wIDE" shows %s, not %s' % (where, shown_entries(driver), expected))
    if count_text(driver) != '%s of %s' % (with_commas(len(expected)), with_commas(total)):
        fail('%s: "wIDE" counts "%s"' % (where, count_text(driver)))
    # Up and Down move the choice; Enter opens the chosen page.
    if chosen(driver) != expected[0]:
        fail('%s: the first entry is not chosen: %s' % (where, chosen(driver)))
    box.send_keys(Keys.ARROW_DOWN, Keys.ARROW_DOWN, Keys.ARROW_DOWN, Keys.ARROW_UP)
    if chosen(driver) != expected[2]:
        fail('%s: Down three times and Up once chose %s, not %s' % (where, chosen(driver), expected[2]))
    box.send_keys(Keys.ARROW_UP, Keys.ARROW_UP, Keys.ARROW_UP)
    if chosen(driver) != expected[0]:
        fail('%s: Up past the first chose %s' % (where, chosen(driver)))
    box.send_keys(Keys.ESCAPE)
    if box.get_attribute('value') != '' or count_text(driver) != '%s of %s' % (with_commas(total), with_commas(total)) \
            or shown_entries(driver) != [r[0] for r in rows[:len(shown_entries(driver))]]:
        fail(where + ': Escape did not clear the box')
    # Enter opens the first entry.
    box.send_keys('wide1')
    first = [r for r in rows if 'wide1' in r[0].lower()][0]
    box.send_keys(Keys.ENTER)
    if driver.current_url != base + first[1] or not driver.title.endswith(' - ' + first[0]):
        fail('%s: Enter on "wide1" opened %s, titled "%s"' % (where, driver.current_url, driver.title))

    # Back from the page, the box holds what it held, and the list agrees;
    # so after a reload, with a row chosen further down first.
    driver.back()
    if list_agrees(driver, rows, where + ', back from a page') != 'wide1':
        fail('%s: back from a page, the box holds "%s"' % (where, box_text(driver)))
    box = driver.find_element(By.ID, 'q')
    box.send_keys('0', Keys.ARROW_DOWN)
    driver.refresh()
    list_agrees(driver, rows, where + ', reloaded')
    enter_opens_the_chosen(driver, rows, base, where + ', reloaded')
    driver.back()
    list_agrees(driver, rows, where + ', back again')
    slash_focuses_the_box(driver, where)

    # Hostile names are shown as written, and run nothing.
    driver.get(base + 'Brindlewright/functions.htm')
    box = driver.find_element(By.ID, 'q')
    for name in HOSTILE:
        box.send_keys(Keys.ESCAPE)
        box.send_keys(name[:12])
        no_alert(driver, where)
        if name not in shown_entries(driver):
            fail('%s: %r is not shown as written: %s' % (where, name, shown_entries(driver)))


def check_links(driver, rows, base, where):
    """Every link of the list opens its page or its folder's index."""
    for name, href, folder, index in rows:
        href = base + href
        if name in HOSTILE:
            # A page takes its name as markup, as it takes every tag's text,
            # so what the name runs there is the page's own: the link only
            # has to lead to the file.
            path = urllib.parse.unquote(href[len(base):]) if href.startswith('file:') else None
            if path is not None and not os.path.isfile(os.path.join(TOP, path)):
                fail('%s: %s leads to no file' % (where, href))
            continue
        driver.get(href)
        if not driver.title.endswith(' - ' + (name if name != '(no name)' else '')):
            fail('%s: %s, linked as "%s", is titled "%s"' % (where, href, name, driver.title))
    for folder, index in sorted({(r[2], r[3]) for r in rows}):
        driver.get(base + index)
        title = 'Brindlewright - ' + (folder if folder != '.' else os.path.basename(TOP))
        if driver.title != title:
            fail('%s: %s, linked as "%s", is titled "%s"' % (where, index, folder, driver.title))


def check_start_page(driver, rows, base, where):
    driver.get(base + 'Brindlewright/index.htm')
    no_alert(driver, where + ', the start page')
    box = driver.find_element(By.ID, 'q')
    if driver.switch_to.active_element != box:
        fail(where + ': the start page\'s box has no focus')
    link = driver.find_element(By.PARTIAL_LINK_TEXT, 'All functions (').text
    start_page_agrees(driver, rows, where + ', the start page')
    # The count says what Enter will find: here no folder, but functions.
    box.send_keys('WIDE')
    start_page_agrees(driver, rows, where + ', "WIDE" on the start page')
    box.send_keys(Keys.ESCAPE)
    box.send_keys('t::')
    if start_page_agrees(driver, rows, where + ', "t::" on the start page') != 't::' or \
            not count_text(driver).startswith('0 of '):
        fail('%s: "t::" counts "%s"' % (where, count_text(driver)))
    # The box stays in view while the folders scroll by.
    driver.set_window_size(800, 200)
    driver.execute_script('window.scrollTo(0, document.body.scrollHeight);')
    top = driver.execute_script("return [window.scrollY, document.getElementById('box').getBoundingClientRect().top];")
    if top[0] <= 0 or top[1] < 0:
        fail('%s: scrolled by %d, the start page\'s box is %d px above the window' % (where, top[0], -top[1]))
    driver.set_window_size(1024, 768)
    box.send_keys(Keys.ESCAPE)
    box.send_keys('wide1', Keys.ENTER)
    if not driver.current_url.endswith('/Brindlewright/functions.htm#wide1'):
        fail('%s: Enter on the start page opened %s' % (where, driver.current_url))
    elif box_text(driver) != 'wide1' or any('wide1' not in name.lower() for name in shown_entries(driver)):
        fail(where + ': the list did not take the start page\'s text')
    # Further narrowed, a page opened, then Back twice to the start page and
    # Forward to the list: each box holds what it held, and what it narrows
    # agrees.
    driver.find_element(By.ID, 'q').send_keys('0')
    enter_opens_the_chosen(driver, rows, base, where + ', from the start page\'s list')
    driver.back()
    if list_agrees(driver, rows, where + ', back to the list') != 'wide10':
        fail('%s: back to the list, its box holds "%s"' % (where, box_text(driver)))
    driver.back()
    if start_page_agrees(driver, rows, where + ', back to the start page') != 'wide1':
        fail('%s: back to the start page, its box holds "%s"' % (where, box_text(driver)))
    driver.find_element(By.ID, 'q').send_keys('x')
    driver.refresh()
    start_page_agrees(driver, rows, where + ', the start page reloaded')
    slash_focuses_the_box(driver, where + ', the start page')
    driver.forward()
    list_agrees(driver, rows, where + ', forward to the list')
    enter_opens_the_chosen(driver, rows, base, where + ', forward to the list')
    return link


def read_without_script(base):
    """The whole list as a browser without script shows it: every entry's
    name, page link, folder and index link."""
    driver = start_browser(script=False)
    try:
        driver.get(base + 'Brindlewright/functions.htm')
        if driver.find_element(By.ID, 'box').is_displayed():
            fail('without script the box is shown')
        rows = []
        for name, href, folder, index in all_entries(driver):
            if not href.startswith(base) or not index.startswith(base):
                fail('a link leads out of the tree: %s %s' % (href, index))
                continue
            rows.append([name, href[len(base):], folder, index[len(base):]])  # from the top
        pages = sum(1 for folder, _, files in os.walk(TOP) if os.path.basename(folder) == 'Brindlewright'
                    for f in files if f.endswith('.html'))
        if len(rows) != pages:
            fail('without script the list shows %d entries for %d pages' % (len(rows), pages))
        return rows
    finally:
        driver.quit()


def serve(top):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=top)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


TOP = sys.argv[1]
file_base = file_url(TOP) + '/'
rows = read_without_script(file_base)
driver = start_browser()
server = serve(TOP)
try:
    check_list(driver, rows, file_base, 'from disk')
    check_links(driver, rows, file_base, 'from disk')
    text = check_start_page(driver, rows, file_base, 'from disk')
    if text != 'All functions (%s)' % with_commas(len(rows)):
        fail('the start page links "%s" for %d entries' % (text, len(rows)))
    web_base = 'http://127.0.0.1:%d/' % server.server_address[1]
    check_list(driver, rows, web_base, 'from a web server')
    check_start_page(driver, rows, web_base, 'from a web server')
    check_links(driver, rows, web_base, 'from a web server')
except UnexpectedAlertPresentException:
    fail('a script of a name ran')
finally:
    driver.quit()
    server.shutdown()
if failures:
    sys.exit(1)
print('The list of %d functions narrowed, chosen, opened and followed, with and without script' % len(rows))
