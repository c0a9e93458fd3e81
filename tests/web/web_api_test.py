"""The web API against xphost running the plug-in on the real X-Plane 12 lists: every REST path
and socket message, their errors and limits, written from what clients of the simulator expect."""
import base64
import json
import time
import unittest

import requests
import websocket

from webhost import WebHost

HOST = None

FLOAT_W = "sim/cockpit2/gauges/actuators/barometer_setting_in_hg_pilot"
ANIMATED = "sim/time/total_running_time_sec"
DOUBLE_RO = "sim/flightmodel/position/latitude"
FLOAT_ARRAY = "sim/flightmodel/engine/ENGN_thro"
INT_ARRAY = "sim/aircraft/prop/acf_prop_type"
DATA = "sim/aircraft/view/acf_tailnum"
COMMAND = "sim/operation/pause_toggle"


def setUpModule():
    global HOST
    HOST = WebHost({"web_mcp": True})
    HOST.wait_ready()


def tearDownModule():
    code, out = HOST.stop()
    assert "FAILED" not in out, out
    assert code == 0, out


def patch(path, body, **kw):
    headers = {"Content-Type": "application/json"}
    headers.update(kw.pop("headers", {}))
    return requests.patch(HOST.base + path, data=json.dumps(body), headers=headers, timeout=10,
                          **kw)


def post(path, body, **kw):
    return requests.post(HOST.base + path, data=json.dumps(body),
                         headers={"Content-Type": "application/json"}, timeout=10, **kw)


def value(name, **params):
    return HOST.get("/api/v2/datarefs/%d/value" % HOST.id_of(name), params=params)


class Socket:
    """A socket with its results and updates apart."""

    def __init__(self, version="v2", **kw):
        self.ws = websocket.create_connection("ws://127.0.0.1:%d/api/%s" % (HOST.port, version),
                                              timeout=5, **kw)
        self.next_id = 1
        # Messages that came while waiting for a result.
        self.pending = []

    def send(self, type_, params=None):
        req_id = self.next_id
        self.next_id += 1
        self.ws.send(json.dumps({"req_id": req_id, "type": type_, "params": params or {}}))
        return req_id

    def result(self, req_id, timeout=5):
        end = time.time() + timeout
        while time.time() < end:
            m = json.loads(self.ws.recv())
            if m["type"] == "result" and m.get("req_id") == req_id:
                return m
            self.pending.append(m)
        raise AssertionError("no result for %d" % req_id)

    def call(self, type_, params=None):
        return self.result(self.send(type_, params))

    def update(self, kind="dataref_update_values", timeout=5):
        end = time.time() + timeout
        while time.time() < end:
            m = json.loads(self.ws.recv())
            if m["type"] == kind:
                return m["data"]
        raise AssertionError("no " + kind)

    def close(self):
        self.ws.close()


class Rest(unittest.TestCase):
    def expect_error(self, r, status, code):
        self.assertEqual(r.status_code, status, r.text)
        body = r.json()
        self.assertEqual(body["error_code"], code)
        self.assertIsInstance(body["error_message"], str)

    def test_capabilities_lists_both_versions(self):
        body = HOST.get("/api/capabilities").json()
        self.assertEqual(body["data"]["api"]["versions"], ["v1", "v2"])
        self.assertTrue(body["data"]["x-plane"]["version"].startswith("12."))

    def test_list_count_and_pages_agree(self):
        for version in ("v1", "v2"):
            count = HOST.get("/api/%s/datarefs/count" % version).json()["data"]
            everything = HOST.get("/api/%s/datarefs" % version).json()["data"]
            self.assertEqual(len(everything), count)
            self.assertGreater(count, 5000)
            self.assertEqual(set(everything[0]), {"id", "name", "value_type", "is_writable"})
            page = HOST.get("/api/%s/datarefs" % version, params={"start": 10, "limit": 5})
            self.assertEqual(page.json()["data"], everything[10:15])
        ids = [d["id"] for d in everything]
        self.assertEqual(len(set(ids)), len(ids))

    def test_fields_with_and_without_brackets(self):
        for fields in ("id,name", "[id,name]"):
            data = HOST.get("/api/v2/datarefs", params={"fields": fields, "limit": 3}).json()
            self.assertEqual([set(d) for d in data["data"]], [{"id", "name"}] * 3)
        self.expect_error(HOST.get("/api/v2/datarefs", params={"fields": "id,colour"}), 400,
                          "invalid_field")

    def test_page_errors(self):
        for params, code in [({"start": -1}, "start_out_of_range"),
                             ({"start": "x"}, "start_out_of_range"),
                             ({"start": 10 ** 9}, "start_out_of_range"),
                             ({"limit": 0}, "limit_out_of_range"),
                             ({"limit": "many"}, "limit_out_of_range")]:
            self.expect_error(HOST.get("/api/v2/datarefs", params=params), 400, code)

    def test_name_filters_are_exact_and_ored(self):
        r = HOST.get("/api/v2/datarefs?filter%5Bname%5D=" + FLOAT_W.replace("/", "%2F") +
                     "&filter[name]=" + DATA)
        names = sorted(d["name"] for d in r.json()["data"])
        self.assertEqual(names, sorted([FLOAT_W, DATA]))
        types = {d["name"]: d["value_type"] for d in r.json()["data"]}
        self.assertEqual(types[DATA], "data")
        self.expect_error(HOST.get("/api/v2/datarefs", params={"filter[name]": FLOAT_W[:-1]}),
                          404, "invalid_dataref_name")
        self.expect_error(HOST.get("/api/v2/commands", params={"filter[name]": "no/such"}),
                          404, "invalid_command_name")

    def test_value_types(self):
        self.assertIsInstance(value(DOUBLE_RO).json()["data"], float)
        self.assertEqual(len(value(FLOAT_ARRAY).json()["data"]), 16)
        self.assertIsInstance(value(INT_ARRAY).json()["data"][0], int)
        self.assertIsInstance(value(INT_ARRAY, index=3).json()["data"], int)
        raw = base64.b64decode(value(DATA).json()["data"])
        self.assertEqual(len(raw), 40)

    def test_value_errors(self):
        self.expect_error(value(FLOAT_W, index=0), 400, "not_an_array")
        self.expect_error(value(FLOAT_ARRAY, index=16), 400, "index_out_of_range")
        self.expect_error(HOST.get("/api/v2/datarefs/999999999/value"), 404,
                          "invalid_dataref_id")
        command_id = HOST.id_of(COMMAND, "commands")
        self.expect_error(HOST.get("/api/v2/datarefs/%d/value" % command_id), 404,
                          "invalid_dataref_id")

    def test_writes_read_back(self):
        dataref_id = HOST.id_of(FLOAT_W)
        path = "/api/v2/datarefs/%d/value" % dataref_id
        r = patch(path, {"data": 29.5})
        self.assertEqual(r.status_code, 200, r.text)
        self.assertEqual(r.json(), {"data": None})
        self.assertEqual(HOST.get(path).json()["data"], 29.5)
        array = "/api/v2/datarefs/%d/value" % HOST.id_of(FLOAT_ARRAY)
        self.assertEqual(patch(array + "?index=2", {"data": 0.25}).status_code, 200)
        self.assertEqual(HOST.get(array, params={"index": 2}).json()["data"], 0.25)
        whole = [0.5] * 16
        self.assertEqual(patch(array, {"data": whole}).status_code, 200)
        self.assertEqual(HOST.get(array).json()["data"], whole)
        tail = "/api/v2/datarefs/%d/value" % HOST.id_of(DATA)
        self.assertEqual(patch(tail, {"data": base64.b64encode(b"N123TW").decode()}).status_code,
                         200)
        self.assertEqual(base64.b64decode(HOST.get(tail).json()["data"])[:7], b"N123TW\0")
        HOST.script("expect-get %s 29.5" % FLOAT_W)

    def test_write_errors(self):
        array = "/api/v2/datarefs/%d/value" % HOST.id_of(FLOAT_ARRAY)
        for path, body, status, code in [
                (array, {"data": [1, 2]}, 400, "incompatible_data"),
                (array, {"data": "x"}, 400, "incompatible_data"),
                (array, {"value": 1}, 400, "invalid_body"),
                (array + "?index=99", {"data": 1}, 400, "index_out_of_range"),
                ("/api/v2/datarefs/%d/value" % HOST.id_of(DOUBLE_RO), {"data": 1}, 403,
                 "dataref_is_readonly"),
                ("/api/v2/datarefs/%d/value" % HOST.id_of(DATA), {"data": "!!"}, 400,
                 "incompatible_data")]:
            self.expect_error(patch(path, body), status, code)
        r = requests.patch(HOST.base + array, data="{not json", timeout=10,
                           headers={"Content-Type": "application/json"})
        self.expect_error(r, 400, "invalid_body")

    def test_commands(self):
        count = HOST.get("/api/v2/commands/count").json()["data"]
        listed = HOST.get("/api/v2/commands").json()["data"]
        self.assertEqual(len(listed), count)
        self.assertGreater(count, 3000)
        self.assertEqual(set(listed[0]), {"id", "name", "description"})
        self.expect_error(HOST.get("/api/v1/commands"), 404, "not_found")

    def test_activation_errors(self):
        command_id = HOST.id_of(COMMAND, "commands")
        path = "/api/v2/command/%d/activate" % command_id
        for body, code in [({}, "duration_missing"), ({"duration": -1}, "duration_out_of_range"),
                           ({"duration": 10.5}, "duration_out_of_range"),
                           ({"duration": "1"}, "duration_out_of_range")]:
            self.expect_error(post(path, body), 400, code)
        self.expect_error(post("/api/v2/command/999999999/activate", {"duration": 0}), 404,
                          "invalid_command_id")
        r = post(path, {"duration": 0, "id": command_id})
        self.assertEqual(r.status_code, 200, r.text)

    def test_held_activation_is_seen_and_ends(self):
        name = "sim/operation/screenshot"
        command_id = HOST.id_of(name, "commands")
        s = Socket()
        self.assertTrue(s.call("command_subscribe_is_active", {"commands": [{"id": command_id}]})
                        ["success"])
        self.assertEqual(s.update("command_update_is_active"), {str(command_id): False})
        self.assertEqual(post("/api/v2/command/%d/activate" % command_id,
                              {"duration": 1}).status_code, 200)
        self.assertEqual(s.update("command_update_is_active"), {str(command_id): True})
        HOST.script("expect-command %s held" % name)
        self.assertEqual(s.update("command_update_is_active", timeout=5),
                         {str(command_id): False})
        HOST.script("expect-command %s released" % name)
        s.close()

    def test_unknown_path(self):
        self.expect_error(HOST.get("/api/v3/datarefs"), 404, "not_found")
        self.expect_error(HOST.get("/nothing"), 404, "not_found")


class Sockets(unittest.TestCase):
    def test_updates_carry_only_changes(self):
        s = Socket()
        still = HOST.id_of(FLOAT_W)
        moving = HOST.id_of(ANIMATED)
        r = s.call("dataref_subscribe_values", {"datarefs": [{"id": still}, {"id": moving}]})
        self.assertTrue(r["success"], r)
        first = s.update()
        self.assertEqual(set(first), {str(still), str(moving)})
        later = s.update()
        self.assertEqual(set(later), {str(moving)})
        self.assertGreater(later[str(moving)], first[str(moving)])
        s.call("dataref_unsubscribe_values", {"datarefs": "all"})
        s.ws.settimeout(0.5)
        with self.assertRaises(websocket.WebSocketTimeoutException):
            while True:
                m = json.loads(s.ws.recv())
                self.assertNotEqual(m["type"], "dataref_update_values")
        s.close()

    def test_indices_accumulate_in_order(self):
        array = HOST.id_of(FLOAT_ARRAY)
        patch("/api/v2/datarefs/%d/value" % array, {"data": [float(i) for i in range(16)]})
        s = Socket()
        s.call("dataref_subscribe_values", {"datarefs": [{"id": array, "index": 2}]})
        self.assertEqual(s.update()[str(array)], [2.0])
        s.call("dataref_subscribe_values", {"datarefs": [{"id": array, "index": [7, 0]}]})
        self.assertEqual(s.update()[str(array)], [0.0, 2.0, 7.0])
        s.call("dataref_unsubscribe_values", {"datarefs": [{"id": array, "index": 2}]})
        self.assertEqual(s.update()[str(array)], [0.0, 7.0])
        s.close()

    def test_subscribe_errors_fail_whole_request(self):
        s = Socket()
        good = HOST.id_of(FLOAT_W)
        for entries, code in [([{"id": good}, {"id": 999999999}], "invalid_dataref_id"),
                              ([{"id": good, "index": 1}], "not_an_array"),
                              ([{"id": HOST.id_of(FLOAT_ARRAY), "index": 16}],
                               "index_out_of_range")]:
            r = s.call("dataref_subscribe_values", {"datarefs": entries})
            self.assertFalse(r["success"])
            self.assertEqual(r["error_code"], code)
        s.ws.settimeout(0.5)
        with self.assertRaises(websocket.WebSocketTimeoutException):
            s.update()
        s.close()

    def test_set_values(self):
        s = Socket()
        target = HOST.id_of(FLOAT_W)
        r = s.call("dataref_set_values", {"datarefs": [{"id": target, "value": 30.25}]})
        self.assertTrue(r["success"], r)
        self.assertEqual(value(FLOAT_W).json()["data"], 30.25)
        req = s.send("dataref_set_values", {"datarefs": [
            {"id": HOST.id_of(DOUBLE_RO), "value": 1}, {"id": target, "value": "x"}]})
        codes = {s.result(req)["error_code"], s.result(req)["error_code"]}
        self.assertEqual(codes, {"dataref_is_readonly", "incompatible_data"})
        s.close()

    def test_command_hold_and_release(self):
        name = "sim/operation/reset_flight"
        command_id = HOST.id_of(name, "commands")
        s = Socket()
        s.call("command_subscribe_is_active", {"commands": [{"id": command_id}]})
        self.assertEqual(s.update("command_update_is_active"), {str(command_id): False})
        r = s.call("command_set_is_active", {"commands": [{"id": command_id, "is_active": True}]})
        self.assertTrue(r["success"], r)
        self.assertEqual(s.update("command_update_is_active"), {str(command_id): True})
        s.call("command_set_is_active", {"commands": [{"id": command_id, "is_active": False}]})
        self.assertEqual(s.update("command_update_is_active"), {str(command_id): False})
        # A hold ends with its socket.
        s.call("command_set_is_active", {"commands": [{"id": command_id, "is_active": True}]})
        watcher = Socket()
        watcher.call("command_subscribe_is_active", {"commands": [{"id": command_id}]})
        self.assertEqual(watcher.update("command_update_is_active"), {str(command_id): True})
        s.close()
        self.assertEqual(watcher.update("command_update_is_active"), {str(command_id): False})
        watcher.close()

    def test_message_errors(self):
        s = Socket()
        command_id = HOST.id_of(COMMAND, "commands")
        for message, code in [
                ({"req_id": 1, "type": "dance", "params": {}}, "unknown_type"),
                ({"req_id": 2, "type": "dataref_subscribe_values", "params": {}}, "invalid_body"),
                ({"req_id": 3, "type": "command_set_is_active",
                  "params": {"commands": [{"id": command_id, "is_active": True,
                                           "duration": -2}]}}, "duration_out_of_range"),
                ({"req_id": 4, "type": "command_set_is_active",
                  "params": {"commands": [{"id": 999999999, "is_active": True}]}},
                 "invalid_command_id")]:
            s.ws.send(json.dumps(message))
            r = s.result(message["req_id"])
            self.assertEqual((r["success"], r["error_code"]), (False, code))
        s.ws.send("not json")
        r = json.loads(s.ws.recv())
        self.assertEqual((r["type"], r["error_code"]), ("result", "invalid_body"))
        s.close()
        v1 = Socket("v1")
        r = v1.call("command_subscribe_is_active", {"commands": [{"id": command_id}]})
        self.assertEqual(r["error_code"], "unknown_type")
        v1.close()

    def test_subscription_limit(self):
        s = Socket()
        target = HOST.id_of(FLOAT_W)
        r = s.call("dataref_subscribe_values", {"datarefs": [{"id": target}] * 10001})
        self.assertEqual(r["error_code"], "too_many_subscriptions")
        self.assertTrue(s.call("dataref_subscribe_values",
                               {"datarefs": [{"id": target}]})["success"])
        s.close()


if __name__ == "__main__":
    unittest.main()


class Tarnwick(unittest.TestCase):
    def search(self, **params):
        r = HOST.get("/api/tarnwick/v1/search", params=params)
        self.assertEqual(r.status_code, 200, r.text)
        return r.json()["data"]

    def test_search_language_and_pages(self):
        found = self.search(q="barometer_setting pilot -copilot", kind="dataref")
        names = [r["name"] for r in found["results"]]
        self.assertIn(FLOAT_W, names)
        self.assertTrue(all("copilot" not in n for n in names))
        self.assertEqual(found["count"], len(names))
        first = found["results"][names.index(FLOAT_W)]
        self.assertEqual(first["id"], HOST.id_of(FLOAT_W))
        self.assertEqual((first["kind"], first["value_type"], first["is_writable"]),
                         ("dataref", "float", True))
        self.assertEqual(first["units"], "inches_hg")
        self.assertIn("Pilot side", first["description"])
        self.assertTrue(first["source"])
        regex = self.search(q="^sim/operation/(quit|pause_toggle)$", regex="1")
        self.assertEqual(sorted(r["name"] for r in regex["results"]),
                         ["sim/operation/pause_toggle", "sim/operation/quit"])
        self.assertEqual({r["kind"] for r in regex["results"]}, {"command"})
        described = self.search(q="acf_ desc:tail desc:number", kind="dataref")
        self.assertIn(DATA, [r["name"] for r in described["results"]])
        everything = self.search(q="sim/flightmodel", limit=1000)
        page = self.search(q="sim/flightmodel", start=3, limit=4)
        self.assertEqual(page["results"], everything["results"][3:7])
        for params, code in [({"q": "(", "regex": "1"}, "invalid_regex"),
                             ({"kind": "datarefs"}, "invalid_kind"),
                             ({"change": "some"}, "invalid_change"),
                             ({"limit": 1001}, "limit_out_of_range")]:
            r = HOST.get("/api/tarnwick/v1/search", params=params)
            self.assertEqual((r.status_code, r.json()["error_code"]), (400, code))

    def test_changed_since_snapshot(self):
        r = post("/api/tarnwick/v1/snapshots", {})
        self.assertEqual(r.status_code, 200, r.text)
        snapshot = r.json()["data"]["id"]
        patch("/api/v2/datarefs/%d/value" % HOST.id_of(FLOAT_W), {"data": 31.0})
        time.sleep(0.3)
        r = HOST.get("/api/tarnwick/v1/snapshots/%d/changed" % snapshot, params={"limit": 1000})
        changed = {c["name"]: c for c in r.json()["data"]["results"]}
        self.assertIn(FLOAT_W, changed)
        self.assertIn(ANIMATED, changed)
        self.assertNotIn(DATA, changed)
        self.assertEqual(changed[FLOAT_W]["value"], 31.0)
        self.assertTrue(changed[FLOAT_W]["old_text"])
        r = HOST.get("/api/tarnwick/v1/snapshots/999/changed")
        self.assertEqual((r.status_code, r.json()["error_code"]), (404, "invalid_snapshot_id"))

    def test_freezes(self):
        target = HOST.id_of(FLOAT_W)
        path = "/api/tarnwick/v1/datarefs/%d/freeze" % target
        patch("/api/v2/datarefs/%d/value" % target, {"data": 28.0})
        time.sleep(0.1)
        self.assertEqual(post(path, {}).status_code, 200)
        HOST.script("set %s 30" % FLOAT_W)
        time.sleep(0.3)
        self.assertEqual(value(FLOAT_W).json()["data"], 28.0)
        freezes = HOST.get("/api/tarnwick/v1/freezes").json()["data"]
        self.assertEqual([(f["id"], f["held"]) for f in freezes], [(target, 28.0)])
        r = requests.delete(HOST.base + path, headers={"Content-Type": "application/json"},
                            timeout=10)
        self.assertEqual(r.status_code, 200, r.text)
        self.assertEqual(HOST.get("/api/tarnwick/v1/freezes").json()["data"], [])
        r = post("/api/tarnwick/v1/datarefs/%d/freeze" % HOST.id_of(DOUBLE_RO), {})
        self.assertEqual((r.status_code, r.json()["error_code"]), (403, "dataref_is_readonly"))

    def test_live_search_pushes_results_then_changes_at_its_rate(self):
        s = Socket("tarnwick/v1")
        r = s.call("search_subscribe", {"q": "total_running_time_sec", "rate": 0})
        self.assertTrue(r["success"], r)
        fast = r["data"]["search_id"]
        slow = s.call("search_subscribe", {"q": "total_running_time_sec barometer", "rate": 1})
        slow = slow["data"]["search_id"]
        updates = {fast: [], slow: []}
        end = time.time() + 1.5
        while time.time() < end:
            m = s.pending.pop(0) if s.pending else json.loads(s.ws.recv())
            if m["type"] == "search_update":
                updates[m["search_id"]].append(m)
        first = updates[fast][0]
        self.assertEqual(first["count"], 1)
        self.assertEqual([a["name"] for a in first["added"]], [ANIMATED])
        moving = str(first["added"][0]["id"])
        self.assertTrue(all(set(u["values"]) == {moving} and not u["added"]
                            for u in updates[fast][1:]))
        self.assertGreater(len(updates[fast]), 10)
        # Nothing matches both terms: one push tells the count, then nothing changes.
        self.assertEqual([(u["count"], u["added"]) for u in updates[slow]], [(0, [])])
        r = s.call("search_unsubscribe", {"search_id": fast})
        self.assertTrue(r["success"], r)
        for params, code in [({"search_id": fast}, "invalid_search_id")]:
            self.assertEqual(s.call("search_unsubscribe", params)["error_code"], code)
        for params, code in [({"q": "x", "rate": 0.5}, "invalid_rate"),
                             ({"q": "(", "regex": True}, "invalid_regex"),
                             ({"q": "x", "limit": 0}, "limit_out_of_range")]:
            self.assertEqual(s.call("search_subscribe", params)["error_code"], code)
        # The simulator's messages work on this socket too.
        self.assertTrue(s.call("dataref_subscribe_values",
                               {"datarefs": [{"id": HOST.id_of(FLOAT_W)}]})["success"])
        s.close()

    def test_recordings(self):
        target = HOST.id_of(ANIMATED)
        self.assertEqual(post("/api/tarnwick/v1/recording/columns", {"id": target}).status_code,
                         200)
        r = post("/api/tarnwick/v1/recording/columns", {"id": target})
        self.assertEqual((r.status_code, r.json()["error_code"]), (400, "recording_refused"))
        r = post("/api/tarnwick/v1/recording/start", {"rate": 0})
        self.assertEqual(r.status_code, 200, r.text)
        name = r.json()["data"]["file"]
        time.sleep(0.5)
        status = HOST.get("/api/tarnwick/v1/recording").json()["data"]
        self.assertTrue(status["recording"])
        self.assertEqual(status["columns"], [{"id": target, "name": ANIMATED}])
        self.assertEqual(post("/api/tarnwick/v1/recording/stop", {}).status_code, 200)
        time.sleep(0.2)
        listed = HOST.get("/api/tarnwick/v1/recordings").json()["data"]
        self.assertIn(name, [f["name"] for f in listed])
        csv = HOST.get("/api/tarnwick/v1/recordings/" + name)
        self.assertEqual(csv.status_code, 200)
        self.assertTrue(csv.headers["Content-Type"].startswith("text/csv"))
        lines = csv.text.splitlines()
        self.assertIn(ANIMATED, lines[0])
        self.assertGreater(len(lines), 5)
        for bad in ("recording-x.txt", "..%2Fpreferences%2Ftarnwick.json", "recording-..%2Fa.csv"):
            r = HOST.get("/api/tarnwick/v1/recordings/" + bad)
            self.assertEqual(r.status_code, 404, bad)
        r = post("/api/tarnwick/v1/recording/start", {"rate": 500})
        self.assertEqual((r.status_code, r.json()["error_code"]), (400, "invalid_rate"))


class Mcp(unittest.TestCase):
    def rpc(self, method, params=None, id_=1):
        body = {"jsonrpc": "2.0", "method": method, "params": params or {}}
        if id_ is not None:
            body["id"] = id_
        return post("/mcp", body)

    def tool(self, tool_name, **arguments):
        r = self.rpc("tools/call", {"name": tool_name, "arguments": arguments})
        self.assertEqual(r.status_code, 200, r.text)
        result = r.json()["result"]
        return result["isError"], json.loads(result["content"][0]["text"]) \
            if result["content"][0]["text"].startswith("{") else result["content"][0]["text"]

    def test_handshake_and_tools(self):
        r = self.rpc("initialize", {"protocolVersion": "2025-03-26", "capabilities": {},
                                    "clientInfo": {"name": "test", "version": "1"}})
        self.assertEqual(r.json()["result"]["serverInfo"]["name"], "Tarnwick")
        self.assertIn("tools", r.json()["result"]["capabilities"])
        self.assertEqual(self.rpc("notifications/initialized", id_=None).status_code, 202)
        names = [t["name"] for t in self.rpc("tools/list").json()["result"]["tools"]]
        self.assertEqual(names, ["search", "read", "write", "command"])
        error, found = self.tool("search", query="barometer_setting_in_hg pilot", kind="dataref")
        self.assertFalse(error)
        self.assertIn(FLOAT_W, [r["name"] for r in found["data"]["results"]])
        error, written = self.tool("write", name=FLOAT_W, value=30.5)
        self.assertFalse(error, written)
        self.assertEqual(self.tool("read", name=FLOAT_W), (False, {"data": 30.5}))
        HOST.script("expect-get %s 30.5" % FLOAT_W)
        self.assertEqual(self.tool("read", name=FLOAT_ARRAY, index=1)[0], False)
        self.assertFalse(self.tool("command", name=COMMAND, duration=0)[0])

    def test_errors_are_the_same_as_everyone_s(self):
        error, body = self.tool("write", name=DOUBLE_RO, value=1)
        self.assertTrue(error)
        self.assertEqual(body["error_code"], "dataref_is_readonly")
        error, body = self.tool("command", name=COMMAND, duration=60)
        self.assertEqual((error, body["error_code"]), (True, "duration_out_of_range"))
        error, text = self.tool("read", name="no/such/dataref")
        self.assertTrue(error)
        self.assertIn("no/such/dataref", text)
        self.assertEqual(self.rpc("tools/call", {"name": "dance"}).json()["error"]["code"],
                         -32602)
        self.assertEqual(self.rpc("resources/list").json()["error"]["code"], -32601)
        # Fields of the wrong kind are refused, and the server goes on answering.
        self.assertEqual(post("/mcp", {"jsonrpc": "2.0", "id": 3, "method": {"name": "write"}})
                         .json()["error"]["code"], -32600)
        self.assertEqual(self.rpc("tools/call", {"name": 7}).json()["error"]["code"], -32602)
        self.assertEqual(self.rpc("ping").json()["result"], {})
        r = requests.post(HOST.base + "/mcp", data="{", timeout=10,
                          headers={"Content-Type": "application/json"})
        self.assertEqual(r.json()["error"]["code"], -32700)
        self.assertEqual(HOST.get("/mcp").status_code, 405)
        r = requests.post(HOST.base + "/mcp", data="{}", timeout=10,
                          headers={"Content-Type": "application/json",
                                   "Origin": "http://evil.example"})
        self.assertEqual(r.status_code, 403)


class McpSetting(unittest.TestCase):
    def mcp_status(self, wanted):
        """Posts an initialize until the answer has the status (the menu acts between frames)."""
        body = {"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {}}
        end = time.time() + 10
        while True:
            r = post("/mcp", body)
            if r.status_code == wanted or time.time() > end:
                return r
            time.sleep(0.1)

    def test_the_assistants_endpoint_has_a_setting_of_its_own(self):
        self.assertEqual(self.mcp_status(200).status_code, 200)
        try:
            HOST.script('menu "Tarnwick/Web access for assistants"')
            r = self.mcp_status(404)
            self.assertEqual((r.status_code, r.json()["error_code"]), (404, "mcp_disabled"))
            # The rest of the server goes on.
            self.assertEqual(HOST.get("/api/v2/datarefs/count").status_code, 200)
        finally:
            HOST.script('menu "Tarnwick/Web access for assistants"')
        self.assertEqual(self.mcp_status(200).json()["result"]["serverInfo"]["name"], "Tarnwick")
        self.assertIn("Web access for assistants (/mcp) is off", HOST.log())


class History(unittest.TestCase):
    def first_ask_has_the_seconds_before_it(self, path):
        # The host has run for seconds: a sample a second from before anyone asked.
        time.sleep(2.5)
        samples = HOST.get(path).json()["data"]["samples"]
        self.assertGreaterEqual(len(samples), 2, samples)
        self.assertLessEqual(samples[0][0], -1.0)
        self.assertEqual(samples, sorted(samples))
        self.assertTrue(all(-60 <= t <= 0 for t, _ in samples), samples)

    def test_last_minute_of_a_dataref(self):
        path = "/api/tarnwick/v1/datarefs/%d/history" % HOST.id_of(ANIMATED)
        self.first_ask_has_the_seconds_before_it(path)
        time.sleep(1)
        samples = HOST.get(path).json()["data"]["samples"]
        self.assertGreater(len(samples), 20)
        times = [t for t, _ in samples]
        values = [v for _, v in samples]
        self.assertEqual(times, sorted(times))
        self.assertLessEqual(times[-1], 0)
        self.assertEqual(values, sorted(values))
        element = HOST.get("/api/tarnwick/v1/datarefs/%d/history?index=3"
                           % HOST.id_of(FLOAT_ARRAY))
        self.assertEqual(element.status_code, 200, element.text)
        for name, params, code in [(DATA, {}, "not_plottable"),
                                   (FLOAT_ARRAY, {"index": 99}, "not_plottable")]:
            r = HOST.get("/api/tarnwick/v1/datarefs/%d/history" % HOST.id_of(name),
                         params=params)
            self.assertEqual((r.status_code, r.json()["error_code"]), (400, code))
