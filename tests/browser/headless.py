"""What the browser cases share: headless Chromium through Debian's
chromedriver, and the file URL of a path."""

import os
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def start_browser(script=True):
    options = webdriver.ChromeOptions()
    for flag in ('--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--allow-file-access-from-files'):
        options.add_argument(flag)
    if os.getuid() == 0:
        options.add_argument('--no-sandbox')  # Chromium will not start as root with its sandbox on
    options.binary_location = '/usr/bin/chromium'
    if not script:
        options.add_experimental_option('prefs', {'profile.managed_default_content_settings.javascript': 2})
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)


def file_url(path):
    return 'file://' + urllib.parse.quote(os.path.abspath(path))
