#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The web page of `laserpower serve --http` in headless Chromium, at a desktop's and a phone's
# width, once it has followed the meter for a few seconds: web-page.png and web-page-phone.png in
# DIR. Drives Chromium over its DevTools protocol, since a page that keeps its feed open never
# ends loading for --screenshot. Needs Debian's chromium and python3-websocket.
# Usage: web_page_screenshots.py URL DIR
import base64
import json
import os
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

import websocket

# Name, width, height, device pixel ratio and whether it is a phone.
VIEWS = (
    ("web-page.png", 1280, 720, 1, False),
    ("web-page-phone.png", 390, 844, 3, True),
)
# Long enough for a few readings on the chart.
FOLLOW_SECONDS = 8


def devtools_port(profile):
    port_file = os.path.join(profile, "DevToolsActivePort")
    deadline = time.time() + 20
    while not (os.path.exists(port_file) and os.path.getsize(port_file) > 0):
        if time.time() > deadline:
            sys.exit("web_page_screenshots: Chromium did not start")
        time.sleep(0.1)
    with open(port_file) as lines:
        return lines.readline().strip()


def end_process_group(chromium):
    # Chromium's helper processes outlive the browser's own for a moment and keep writing to its
    # profile: all of them end before the profile is removed.
    os.killpg(chromium.pid, signal.SIGTERM)
    chromium.wait()
    deadline = time.time() + 10
    while time.time() < deadline:
        try:
            os.killpg(chromium.pid, 0)
        except ProcessLookupError:
            return
        time.sleep(0.05)
    os.killpg(chromium.pid, signal.SIGKILL)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: web_page_screenshots.py URL DIR")
    url, out = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as profile:
        chromium = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--hide-scrollbars", "--remote-debugging-port=0", "--user-data-dir=" + profile,
             "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
            env=dict(os.environ, XDG_CONFIG_HOME=profile, XDG_CACHE_HOME=profile, TMPDIR=profile))
        try:
            port = devtools_port(profile)
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as answer:
                page = next(t for t in json.load(answer) if t["type"] == "page")
            devtools = websocket.create_connection(page["webSocketDebuggerUrl"])
            last_id = 0

            def call(method, params):
                nonlocal last_id
                last_id += 1
                devtools.send(json.dumps({"id": last_id, "method": method, "params": params}))
                while True:
                    message = json.loads(devtools.recv())
                    if message.get("id") == last_id:
                        return message.get("result", {})

            for name, width, height, ratio, phone in VIEWS:
                call("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": height, "deviceScaleFactor": ratio,
                      "mobile": phone})
                call("Page.navigate", {"url": url})
                time.sleep(FOLLOW_SECONDS)
                shot = call("Page.captureScreenshot", {"format": "png"})
                with open(os.path.join(out, name), "wb") as file:
                    file.write(base64.b64decode(shot["data"]))
            devtools.close()
        finally:
            end_process_group(chromium)


main()
