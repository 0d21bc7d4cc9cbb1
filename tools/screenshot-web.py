#!/usr/bin/python3
"""Makes docs/web-page.png, the README's picture of the web page: the built
site (tools/build-web) in headless Chromium, on the skill screen with
Carpentry added.
    /usr/bin/python3 tools/screenshot-web.py [output.png]
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
import webharness as w  # noqa: E402


def main():
    reason = w.missing()
    if reason:
        sys.exit("screenshot-web: " + reason)
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "docs", "web-page.png")
    server = w.Server()
    b = w.Browser(width=1000, height=700)
    try:
        b.open(server.url("?seconds=%d" % w.SECONDS))
        from selenium.webdriver.common.keys import Keys
        b.send(Keys.ENTER, "y", "x", "2", "x", "M", "2", Keys.ENTER)
        time.sleep(1)  # the font, and the blink in its visible half
        b.js("document.activeElement.blur()")
        b.d.save_screenshot(out)
    finally:
        b.close()
        server.close()
    print("wrote", out)


if __name__ == "__main__":
    main()
