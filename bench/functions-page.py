"""The list of functions of a big tree in headless Chromium: how long the page
takes to open, how long one keystroke takes to narrow it (measured in the
page, from the key going down to the narrowed list laid out), and its size a
function.

    functions-page.py make TOP FUNCTIONS   (writes a tree of sources)
    functions-page.py measure TOP ROUNDS   (after /s over it)
"""

import os
import statistics
import sys
import time
import urllib.parse

# Names as a kernel's are: a module, a verb and a noun, 14 letters on average.
MODULES = ['vfs', 'kq', 'net', 'tcp', 'udp', 'ip6', 'vm', 'proc', 'sched', 'dev', 'usb', 'pci', 'acpi', 'mbuf',
           'sock', 'pipe', 'tty', 'sig', 'disk', 'buf']
VERBS = ['get', 'set', 'scan', 'init', 'free', 'alloc', 'lookup', 'attach', 'detach', 'lock', 'unlock', 'open',
         'close', 'read', 'write', 'flush', 'wait', 'wake', 'check', 'copy']
NOUNS = ['event', 'node', 'entry', 'queue', 'page', 'map', 'state', 'count', 'table', 'list', 'port', 'path',
         'name', 'flags', 'timer', 'slot', 'ring', 'head', 'tail', 'cache', 'zone', 'hash', 'link', 'lease', 'mode']
AREAS = ['bsd', 'net', 'vfs', 'dev', 'kern', 'libkern', 'osfmk', 'security', 'iokit', 'pexpert']


def make(top, functions):
    per_folder, per_file = 100, 10
    folders = functions // per_folder
    names = ['%s_%s_%s' % (m, v, n) for m in MODULES for v in VERBS for n in NOUNS]
    k = 0
    for f in range(folders):
        folder = os.path.join(top, AREAS[f % len(AREAS)], 'part%d' % (f // len(AREAS)))
        os.makedirs(folder, exist_ok=True)
        for s in range(per_folder // per_file):
            with open(os.path.join(folder, 'src%d.c' % s), 'w') as out:
                for _ in range(per_file):
                    out.write('// @function %s\n// @description d\n' % names[k % len(names)])
                    k += 1


def measure(top, rounds):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.keys import Keys

    options = webdriver.ChromeOptions()
    for flag in ('--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--allow-file-access-from-files'):
        options.add_argument(flag)
    if os.getuid() == 0:
        options.add_argument('--no-sandbox')
    options.binary_location = '/usr/bin/chromium'
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    path = os.path.join(top, 'Brindlewright', 'functions.htm')
    url = 'file://' + urllib.parse.quote(os.path.abspath(path))
    opens, keys = [], []
    try:
        for _ in range(rounds):
            driver.get('about:blank')
            driver.get(url)
            # From the navigation's start to the end of the load event, which
            # the page's script (run at the end of the page) precedes.
            opens.append(driver.execute_script(
                "var t = performance.getEntriesByType('navigation')[0]; return t.loadEventEnd - t.startTime;"))
            driver.execute_script("""
                window.keyTimes = [];
                var q = document.getElementById('q'), down = 0;
                window.addEventListener('keydown', function () { down = performance.now(); }, true);
                q.addEventListener('input', function () {
                    document.body.getBoundingClientRect();  // the narrowed list laid out
                    window.keyTimes.push(performance.now() - down);
                });""")
            box = driver.find_element('id', 'q')
            for word in ('vfs_l', 'kq_sc', 'net_w', 'sched'):
                for c in word:
                    box.send_keys(c)
                box.send_keys(Keys.ESCAPE)
            keys.extend(driver.execute_script('return window.keyTimes;')[:20])
            shown = driver.execute_script("return document.getElementById('n').textContent;")
    finally:
        driver.quit()
    entries = int(shown.split(' of ')[1].replace(',', ''))
    size = os.path.getsize(path)
    print('functions %d' % entries)
    print('open_ms %.0f' % statistics.median(opens))
    print('key_ms %.1f' % statistics.median(keys))
    print('key_first_ms %.1f' % statistics.median(keys[0::5]))
    print('bytes %d' % size)
    print('bytes_per_function %.1f' % (size / entries))


if sys.argv[1] == 'make':
    make(sys.argv[2], int(sys.argv[3]))
else:
    measure(sys.argv[2], int(sys.argv[3]))
