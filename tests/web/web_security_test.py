"""Who may use the web API and how much: names, origins, media types, the token, sizes, slow
requests, connection floods and message rates; then starting and stopping with clients on."""
import json
import socket
import time
import unittest

import requests
import websocket

from webhost import WINDOWS_BUILD, WebHost


def raw_request(port, text, timeout=15):
    """Sends bytes as they are and returns the status line and the body."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(text.encode() if isinstance(text, str) else text)
        data = b""
        while True:
            try:
                chunk = s.recv(65536)
            except (ConnectionResetError, socket.timeout):
                break
            if not chunk:
                break
            data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    return head.split(b"\r\n")[0].decode(), body


class Loopback(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.host = WebHost()
        cls.host.wait_ready()
        cls.dataref = cls.host.id_of("sim/cockpit2/gauges/actuators/barometer_setting_in_hg_pilot")
        cls.path = "/api/v2/datarefs/%d/value" % cls.dataref

    @classmethod
    def tearDownClass(cls):
        code, out = cls.host.stop()
        assert code == 0 and "FAILED" not in out, out

    def expect(self, r, status, code):
        self.assertEqual(r.status_code, status, r.text)
        self.assertEqual(r.json()["error_code"], code)

    def patch(self, headers, body='{"data": 29.9}'):
        h = {"Content-Type": "application/json"}
        h.update(headers)
        return requests.patch(self.host.base + self.path, data=body, headers=h, timeout=10)

    def test_host_names(self):
        port = self.host.port
        for host, allowed in [("127.0.0.1:%d" % port, True), ("localhost:%d" % port, True),
                              ("LOCALHOST", True), ("[::1]:%d" % port, True),
                              ("evil.example:%d" % port, False), ("127.0.0.1:1", False),
                              ("192.168.1.5:%d" % port, False),
                              ("localhost.evil.example", False), ("", False)]:
            r = self.host.get("/api/v2/datarefs/count", headers={"Host": host})
            if allowed:
                self.assertEqual(r.status_code, 200, host)
            else:
                self.expect(r, 421, "host_not_allowed")

    def test_foreign_origin_reads_but_never_writes(self):
        own = "http://127.0.0.1:%d" % self.host.port
        r = self.host.get(self.path, headers={"Origin": "http://evil.example"})
        self.assertEqual(r.status_code, 200)
        self.expect(self.patch({"Origin": "http://evil.example"}), 403, "origin_not_allowed")
        self.expect(self.patch({"Origin": "http://localhost:%d" % self.host.port}), 403,
                    "origin_not_allowed")
        self.assertEqual(self.patch({"Origin": own}).status_code, 200)
        r = requests.post(self.host.base + "/api/v2/command/1/activate", data="{}", timeout=10,
                          headers={"Content-Type": "application/json", "Origin": "null"})
        self.expect(r, 403, "origin_not_allowed")
        with self.assertRaises(websocket.WebSocketBadStatusException) as refused:
            websocket.create_connection("ws://127.0.0.1:%d/api/v2" % self.host.port,
                                        origin="http://evil.example", timeout=5)
        self.assertEqual(refused.exception.status_code, 403)
        ws = websocket.create_connection("ws://127.0.0.1:%d/api/v2" % self.host.port,
                                         origin=own, timeout=5)
        ws.close()
        r = requests.options(self.host.base + self.path, timeout=10,
                             headers={"Origin": own, "Access-Control-Request-Method": "PATCH"})
        self.expect(r, 403, "preflight_refused")

    def test_writes_need_json(self):
        for content_type in ("text/plain", "application/x-www-form-urlencoded", ""):
            self.expect(self.patch({"Content-Type": content_type}), 415,
                        "unsupported_media_type")
        self.assertEqual(self.patch({"Content-Type": "application/json; charset=utf-8"})
                         .status_code, 200)

    def test_sizes(self):
        port = self.host.port
        status, body = raw_request(port, "GET /api/v2/datarefs/count HTTP/1.1\r\nHost: "
                                   "127.0.0.1\r\nX-Big: " + "a" * 20000 + "\r\n\r\n")
        self.assertIn("431", status)
        self.assertEqual(json.loads(body)["error_code"], "header_too_large")
        # The length announced is refused before any of the body is read.
        status, body = raw_request(port, "PATCH %s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                   "application/json\r\nContent-Length: %d\r\n\r\n"
                                   % (self.path, 2 * 1024 * 1024))
        self.assertIn("413", status)
        self.assertEqual(json.loads(body)["error_code"], "body_too_large")
        status, _ = raw_request(port, "NOT HTTP AT ALL\r\n\r\n")
        self.assertIn("400", status)

    def test_slow_request_is_dropped_and_others_are_served(self):
        start = time.time()
        with socket.create_connection(("127.0.0.1", self.host.port)) as s:
            s.sendall(b"GET /api/v2/datarefs/count HTTP/1.1\r\nHost: 127.0.0.1\r\n")
            s.settimeout(30)
            self.assertEqual(self.host.get("/api/v2/datarefs/count").status_code, 200)
            for _ in range(8):
                s.sendall(b"X-Slow: 1\r\n")
                time.sleep(0.5)
            try:
                self.assertEqual(s.recv(100), b"")
            except ConnectionResetError:
                pass
        self.assertLess(time.time() - start, 25)

    def test_connection_flood(self):
        held = []
        try:
            for _ in range(200):
                held.append(socket.create_connection(("127.0.0.1", self.host.port), timeout=5))
            refused = 0
            for _ in range(10000):
                with socket.create_connection(("127.0.0.1", self.host.port), timeout=5) as s:
                    try:
                        if b" 503 " in s.recv(200):
                            refused += 1
                    except (ConnectionResetError, socket.timeout):
                        pass
            self.assertGreater(refused, 9000)
        finally:
            for s in held:
                s.close()
        # Once the flood is gone everyone is served again.
        end = time.time() + 10
        while self.host.get("/api/v2/datarefs/count").status_code != 200:
            self.assertLess(time.time(), end)
            time.sleep(0.1)
        self.assertIn("too_many_connections", self.host.log())

    def test_message_rate(self):
        ws = websocket.create_connection("ws://127.0.0.1:%d/api/v2" % self.host.port, timeout=5)
        for i in range(600):
            ws.send(json.dumps({"req_id": i, "type": "dataref_subscribe_values",
                                "params": {"datarefs": [{"id": self.dataref}]}}))
        codes = {}
        for _ in range(600):
            m = json.loads(ws.recv())
            while m["type"] != "result":
                m = json.loads(ws.recv())
            codes[m.get("error_code", "ok")] = codes.get(m.get("error_code", "ok"), 0) + 1
        ws.close()
        self.assertGreater(codes.get("too_many_requests", 0), 0, codes)
        self.assertGreaterEqual(codes.get("ok", 0), 200, codes)

    def test_refusals_are_logged_at_most_once_a_second(self):
        before = len(self.host.log().splitlines())
        start = time.time()
        for _ in range(50):
            self.host.get("/api/v2/datarefs/count", headers={"Host": "evil.example"})
        time.sleep(1.5)
        elapsed = time.time() - start
        lines = [l for l in self.host.log().splitlines()[before:] if "Web access refused" in l]
        self.assertGreater(len(lines), 0)
        # One line a second at most, however long a slow host took over the 50.
        self.assertLessEqual(len(lines), int(elapsed) + 1)
        self.assertLess(len(lines), 50)


class LocalNetwork(unittest.TestCase):
    def test_every_request_needs_the_token(self):
        host = WebHost({"web_allow_lan": True, "web_token": "s3cret-token"})
        try:
            end = time.time() + 60
            auth = {"Authorization": "Bearer s3cret-token"}
            while True:
                try:
                    r = host.get("/api/v2/datarefs/count", headers=auth)
                    if r.status_code == 200 and r.json()["data"] > 0:
                        break
                except requests.RequestException:
                    pass
                self.assertLess(time.time(), end)
                time.sleep(0.1)
            for headers in ({}, {"Authorization": "Bearer wrong"},
                            {"Authorization": "Basic s3cret-token"}):
                r = host.get("/api/v2/datarefs/count", headers=headers)
                self.assertEqual(r.status_code, 401)
                self.assertEqual(r.json()["error_code"], "token_required")
            self.assertEqual(host.get("/api/v2/datarefs/count?token=s3cret-token").status_code,
                             200)
            with self.assertRaises(websocket.WebSocketBadStatusException):
                websocket.create_connection("ws://127.0.0.1:%d/api/v2" % host.port, timeout=5)
            ws = websocket.create_connection(
                "ws://127.0.0.1:%d/api/v2?token=s3cret-token" % host.port, timeout=5)
            ws.close()
            self.assertIn("needs the token s3cret-token", host.log())
        finally:
            code, out = host.stop()
            self.assertEqual(code, 0, out)


class XPlane11(unittest.TestCase):
    def test_the_same_client_works_where_the_simulator_has_no_server(self):
        host = WebHost(xp_version=11550)
        try:
            host.wait_ready()
            caps = host.get("/api/capabilities").json()["data"]
            self.assertEqual(caps["api"]["versions"], ["v1", "v2"])
            self.assertTrue(caps["x-plane"]["version"].startswith("11."))
            dataref = host.id_of("sim/time/total_running_time_sec")
            ws = websocket.create_connection("ws://127.0.0.1:%d/api/v2" % host.port, timeout=5)
            ws.send(json.dumps({"req_id": 1, "type": "dataref_subscribe_values",
                                "params": {"datarefs": [{"id": dataref}]}}))
            seen = [json.loads(ws.recv()) for _ in range(3)]
            ws.close()
            self.assertEqual(seen[0], {"type": "result", "req_id": 1, "success": True})
            self.assertEqual([m["type"] for m in seen[1:]], ["dataref_update_values"] * 2)
        finally:
            code, out = host.stop()
        self.assertEqual(code, 0, out)


class Lifecycle(unittest.TestCase):
    def test_open_in_browser_hands_the_page_to_the_system(self):
        import os
        import tempfile
        bin_dir = tempfile.mkdtemp()
        said = os.path.join(bin_dir, "opened")
        with open(os.path.join(bin_dir, "xdg-open"), "w") as f:
            f.write('#!/bin/sh\necho "$@" > %s\n' % said)
        os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)
        env = dict(os.environ, PATH=bin_dir + ":" + os.environ["PATH"])
        host = WebHost({"web_allow_lan": True, "web_token": "tok"}, env=env)
        try:
            time.sleep(1)
            host.script('menu "Tarnwick/Open in browser"')
            end = time.time() + 10
            while not os.path.exists(said) or os.path.getsize(said) == 0:
                self.assertLess(time.time(), end)
                time.sleep(0.1)
            with open(said) as f:
                url = f.read().strip()
            self.assertEqual(url, "http://127.0.0.1:%d/?token=tok" % host.port)
            page = requests.get(url, timeout=10)
            self.assertEqual(page.status_code, 200)
            self.assertIn("<title>Tarnwick</title>", page.text)
            self.assertNotIn("http://", page.text.replace(url, ""))
        finally:
            code, out = host.stop()
        self.assertEqual(code, 0, out)

    def test_a_port_in_use_is_said_and_nothing_breaks(self):
        # Held by another program, by one that lets others share its address, by this server
        # for another simulator's Tarnwick: each time it is said in words, the same on every
        # system, and a port set free is taken when asked again.
        held = socket.socket()
        held.bind(("127.0.0.1", 0))
        held.listen()
        port = held.getsockname()[1]
        said = ("Web access could not start: cannot listen on 127.0.0.1 port %d: the port is in "
                "use" % port)
        host = WebHost({"web_port": port})
        other = None

        def said_times(who, times):
            end = time.time() + 20
            while who.log().count(said) < times:
                self.assertLess(time.time(), end, who.log())
                time.sleep(0.1)

        def retry():
            host.script('menu "Tarnwick/Web access"')
            host.script('menu "Tarnwick/Web access"')

        try:
            # Tried when the plug-in starts and again when it is enabled.
            said_times(host, 2)
            host.script('expect-window "Web access" visible')
            held.close()
            held = socket.socket()
            held.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            held.bind(("127.0.0.1", port))
            held.listen()
            retry()
            said_times(host, 3)
            held.close()
            retry()
            host.wait_ready()
            other = WebHost({"web_port": port})
            said_times(other, 1)
            self.assertEqual(host.get("/api/v2/datarefs/count").status_code, 200)
            code, out = other.stop()
            other = None
            self.assertEqual(code, 0, out)
            self.assertEqual(host.get("/api/v2/datarefs/count").status_code, 200)
        finally:
            held.close()
            if other:
                other.stop()
            code, out = host.stop()
        self.assertEqual(code, 0, out)
        self.assertNotIn("FAILED", out)

    def test_menu_and_reload_with_clients_leave_nothing_behind(self):
        host = WebHost()
        try:
            host.wait_ready()
            port = host.port
            url = "ws://127.0.0.1:%d/api/v2" % port
            host.script("print-resources")
            for step in ("menu", "reload"):
                clients = [websocket.create_connection(url, timeout=5) for _ in range(5)]
                http = requests.Session()
                self.assertEqual(http.get(host.base + "/api/v2/datarefs/count").status_code, 200)
                http.close()
                if step == "menu":
                    host.script('menu "Tarnwick/Web access"')
                    time.sleep(0.5)
                    with self.assertRaises(requests.ConnectionError):
                        requests.get(host.base + "/api/v2/datarefs/count", timeout=5)
                    host.script('menu "Tarnwick/Web access"')
                else:
                    host.script("reload-plugins")
                for c in clients:
                    with self.assertRaises(Exception):
                        c.settimeout(5)
                        while True:
                            c.recv()
                host.wait_ready()
            host.script("print-resources")
            time.sleep(0.3)
        finally:
            code, out = host.stop()
        self.assertEqual(code, 0, out)
        fds = [int(l.split()[-1]) for l in out.splitlines() if l.startswith("resources:")]
        self.assertEqual(len(fds), 2, out)
        # Under Wine these are the Unix descriptors of the Wine process, where each thread holds
        # some of its own: the count moves with Wine's threads and proves nothing there.
        if not WINDOWS_BUILD:
            self.assertLessEqual(fds[1], fds[0] + 2, out)


if __name__ == "__main__":
    unittest.main()
