#!/usr/bin/python3
"""The phone page in a real browser (headless Chromium driven by chromedriver):
log in, add an entry with materials while the network is cut, restore the
network, and check that the master project holds the entry exactly once with
its materials.

Usage: field_offline.py TALLYVANE_ADMIN TALLYVANE_FIELD
Exit status 77 (skipped) when Selenium or Chromium is missing."""

import csv
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import uuid

try:
    from selenium import webdriver
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:
    print("python3-selenium is not installed")
    sys.exit(77)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def export(admin, env, master, table, folder):
    out = os.path.join(folder, table + ".csv")
    subprocess.run([admin, "export", table, "--master", master, "--csv", out], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    with open(out, newline="", encoding="utf-8-sig") as f:
        return list(csv.DictReader(f))


def main():
    admin, field = sys.argv[1], sys.argv[2]
    if not shutil.which("chromedriver") or not (shutil.which("chromium") or shutil.which("chromium-browser")):
        print("chromium or chromedriver is not installed")
        return 77
    folder = tempfile.mkdtemp(prefix="field-browser-")
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"), XDG_DATA_HOME=os.path.join(folder, "data"),
               QT_QPA_PLATFORM="offscreen")
    master = os.path.join(folder, "demo.mdb")
    service = driver = None
    try:
        subprocess.run([admin, "new-master", "--demo", master], env=env, check=True, stdout=subprocess.DEVNULL)
        code = subprocess.run([admin, "field-access", "Alice Morgan", "--master", master], env=env, check=True,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.strip()
        port = free_port()
        service = subprocess.Popen([field, "--master", master, "--listen", "127.0.0.1:%d" % port], env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        first = service.stdout.readline()
        if not first.startswith("Field logging:"):
            print("the service did not start:", first)
            return 1
        url = "https://127.0.0.1:%d/" % port

        options = webdriver.ChromeOptions()
        for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--ignore-certificate-errors",
                         "--window-size=420,900", "--user-data-dir=" + os.path.join(folder, "chromium")):
            options.add_argument(argument)
        options.accept_insecure_certs = True
        driver = webdriver.Chrome(options=options)
        wait = WebDriverWait(driver, 30)
        driver.get(url)
        wait.until(lambda d: d.find_element(By.ID, "loginName").is_displayed())
        driver.find_element(By.ID, "loginName").send_keys("Alice Morgan")
        driver.find_element(By.ID, "loginCode").send_keys(code)
        driver.find_element(By.CSS_SELECTOR, "#loginForm button[type=submit]").click()
        wait.until(lambda d: d.find_element(By.ID, "work").is_displayed())
        wait.until(lambda d: len(Select(d.find_element(By.ID, "project")).options) > 1)

        # No signal.
        driver.set_network_conditions(offline=True, latency=0, download_throughput=0, upload_throughput=0)
        wait.until(lambda d: d.execute_script("return navigator.onLine") is False)
        note = "offline entry " + str(uuid.uuid4())
        Select(driver.find_element(By.ID, "project")).select_by_visible_text("Foyer feature lighting (HAR-031)")
        driver.find_element(By.ID, "task").send_keys("Testing")
        driver.find_element(By.ID, "hours").send_keys("1.75")
        driver.find_element(By.ID, "note").send_keys(note)
        count = driver.find_element(By.ID, "matCount")
        count.clear()
        count.send_keys("2")
        items = Select(driver.find_element(By.ID, "matItem"))
        items.select_by_index(0)  # the first of the project's assigned materials
        material = items.first_selected_option.get_attribute("value")
        driver.find_element(By.ID, "matAdd").click()
        driver.find_element(By.ID, "save").click()
        waiting = driver.find_elements(By.CSS_SELECTOR, "#waiting li")
        if len(waiting) != 1 or "waiting to be sent" not in waiting[0].text:
            print("the entry is not waiting on the phone:", [w.text for w in waiting])
            return 1
        time.sleep(1)
        if driver.find_elements(By.CSS_SELECTOR, "#waiting li.refused"):
            print("the entry was refused while offline")
            return 1
        before = [r for r in export(admin, env, master, "Job_Log", folder) if r["Notes"] == note]
        if before:
            print("the entry was stored while offline")
            return 1

        # The signal returns: the page sends what waits.
        driver.delete_network_conditions()
        WebDriverWait(driver, 90).until(lambda d: not d.find_elements(By.CSS_SELECTOR, "#waiting li"))

        entries = [r for r in export(admin, env, master, "Job_Log", folder) if r["Notes"] == note]
        if len(entries) != 1:
            print("the entry is stored %d times" % len(entries))
            return 1
        entry = entries[0]
        if entry["Employee"] != "Alice Morgan" or entry["Task"] != "Testing" or float(entry["Hours"]) != 1.75:
            print("the entry is stored wrongly:", entry)
            return 1
        used = [r for r in export(admin, env, master, "Job_Log_Mat", folder) if r["Task_ID"] == entry["Task_ID"]]
        if len(used) != 1 or used[0]["MaterialCode"] != material or float(used[0]["Number"]) != 2:
            print("the entry's materials are stored wrongly:", used)
            return 1
        print("stored once with its material:", entry["Task_ID"], material)
        return 0
    finally:
        if driver:
            driver.quit()
        if service:
            service.terminate()
            service.wait(timeout=30)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
