"""The plug-in's page in real browsers (Debian's chromium and firefox-esr, driven by
puppeteer-core), against xphost running the plug-in on the real lists; the host checks the write
and the held command."""
import os
import subprocess
import unittest

from webhost import BUILD, WebHost

HERE = os.path.dirname(os.path.abspath(__file__))


class Page(unittest.TestCase):
    def run_page(self, browser, shots):
        os.makedirs(shots, exist_ok=True)
        host = WebHost()
        lines = []
        try:
            host.wait_ready()
            node = subprocess.Popen(["node", os.path.join(HERE, "browser", "page_test.js"),
                                     host.base, shots, browser], stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True)
            for line in node.stdout:
                lines.append(line)
                if line.startswith("SCRIPT "):
                    host.script(line[len("SCRIPT "):].strip())
            node.wait(timeout=120)
            node.stdout.close()
        finally:
            code, out = host.stop()
        self.assertEqual(node.returncode, 0, "".join(lines))
        self.assertIn("PAGE OK\n", lines)
        self.assertNotIn("FAILED", out)
        self.assertEqual(code, 0, out)
        for name in ("page-search-plot.png", "page-command-held.png"):
            self.assertGreater(os.path.getsize(os.path.join(shots, name)), 10000)

    def test_search_values_plot_write_and_hold(self):
        self.run_page("chromium", os.path.join(BUILD, "web-shots"))

    # Over WebDriver BiDi, the protocol puppeteer-core speaks to Firefox.
    def test_the_same_in_firefox(self):
        self.run_page("firefox", os.path.join(BUILD, "web-shots", "firefox"))


if __name__ == "__main__":
    unittest.main()
