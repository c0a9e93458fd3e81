// The browser page, whole: markup, style and script in one text.
#include "twkplugin/src/web/page.h"

namespace twk {

// Returns the browser client as one constant text, a view of static storage that stays valid for
// the whole run and is not copied. Its script opens a socket, and each time that opens it starts
// the search and lists the freezes. Requests sent by call are matched to their results through
// req_id in pending, while api makes plain HTTP requests and shows their errors. Search updates
// fill the rows map and the table; selecting a row subscribes to its value, and pushed numbers go
// into history, which plot draws over the last 60 seconds.
std::string_view web_page() {
    // The raw string ends only at the closing parenthesis followed by PAGE and a quote, so the
    // script may hold quotes and backslashes as they are. Nothing is filled in here: the script
    // takes the token from its own address. Names, descriptions and values are set through
    // textContent, which keeps them from being parsed as markup; innerHTML gets fixed text only.
    // The rows are keyed by the id as a string, since the keys of a values object arrive as
    // strings. The limit of 300 stands both in the search request and in the count's text, and the
    // two must agree.
    return R"PAGE(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Tarnwick</title>
<style>
body { font: 15px system-ui, sans-serif; margin: 0; background: #1d2026; color: #e6e6e6; }
header { display: flex; gap: .5em; padding: .6em; background: #2a2e36; align-items: center; }
input, button, select { font: inherit; padding: .35em .6em; border-radius: 4px; border: 1px solid #555;
  background: #15171b; color: inherit; }
button { background: #3b4250; cursor: pointer; }
button:focus, input:focus, tr:focus { outline: 2px solid #6cb6ff; }
#q { flex: 1; min-width: 8em; }
main { display: flex; flex-wrap: wrap; }
#list { flex: 3; min-width: 18em; overflow: auto; height: calc(100vh - 3.5em); }
#side { flex: 2; min-width: 16em; padding: .6em; border-left: 1px solid #333; }
table { border-collapse: collapse; width: 100%; }
td { padding: .25em .5em; border-bottom: 1px solid #2c2f36; white-space: nowrap; }
td.value { font-family: ui-monospace, monospace; text-align: right; }
tr { cursor: pointer; }
tr.selected { background: #2f3846; }
.flash { animation: flash 1s; }
@keyframes flash { from { background: #8a6d1c; } to { background: transparent; } }
#count { color: #aaa; }
#detail h2 { font-size: 1em; word-break: break-all; }
canvas { width: 100%; height: 140px; background: #111; }
.muted { color: #999; }
.error { color: #ff8080; }
</style>
</head>
<body>
<header>
  <input id="q" placeholder="Search: terms, -exclude, desc:text" autofocus aria-label="Search">
  <select id="kind" aria-label="Kind"><option value="all">all</option>
    <option value="dataref">datarefs</option><option value="command">commands</option></select>
  <label><input type="checkbox" id="regex"> regex</label>
  <span id="count"></span>
</header>
<main>
  <div id="list"><table><tbody id="rows"></tbody></table></div>
  <div id="side">
    <div id="detail" class="muted">Select a result (arrow keys and Enter work too).</div>
    <p><button id="snap">Snapshot</button> <button id="changed">Changed since snapshot</button></p>
    <div id="changes"></div>
    <h3>Frozen values</h3><div id="freezes" class="muted">None</div>
    <p id="status" class="error"></p>
  </div>
</main>
<script>
"use strict";
const token = new URLSearchParams(location.search).get("token");
const headers = {"Content-Type": "application/json"};
if (token) headers.Authorization = "Bearer " + token;
const $ = (id) => document.getElementById(id);
let ws, reqId = 1, searchId = null, selected = null, snapshot = null;
const rows = new Map(), pending = new Map(), history = [];

function call(type, params) {
  const id = reqId++;
  ws.send(JSON.stringify({req_id: id, type, params}));
  return new Promise((resolve) => pending.set(id, resolve));
}
async function api(method, path, body) {
  const r = await fetch(path, {method, headers, body: body === undefined ? undefined : JSON.stringify(body)});
  const j = await r.json();
  if (!r.ok) { $("status").textContent = j.error_code + ": " + j.error_message; throw j; }
  $("status").textContent = "";
  return j.data;
}
function text(v) {
  if (Array.isArray(v)) return "[" + v.map((x) => typeof x === "number" ? +x.toPrecision(7) : x).join(", ") + "]";
  if (typeof v === "number") return String(+v.toPrecision(7));
  if (typeof v === "boolean") return v ? "active" : "";
  if (typeof v === "string") { try { return JSON.stringify(atob(v).replace(/\0+$/, "")); } catch (e) { return v; } }
  return v === null || v === undefined ? "" : String(v);
}
function addRow(r) {
  const tr = document.createElement("tr");
  tr.tabIndex = 0;
  tr.dataset.id = r.id;
  tr.innerHTML = "<td class=name></td><td class=value></td><td class=muted></td>";
  tr.children[0].textContent = r.name;
  tr.children[1].textContent = text(r.kind === "command" ? r.is_active : r.value);
  tr.children[2].textContent = r.units || r.value_type || r.kind;
  tr.onclick = () => select(r);
  tr.onkeydown = (e) => {
    if (e.key === "Enter") select(r);
    if (e.key === "ArrowDown" && tr.nextSibling) tr.nextSibling.focus();
    if (e.key === "ArrowUp") (tr.previousSibling || $("q")).focus();
  };
  rows.set(String(r.id), {tr, record: r});
  $("rows").appendChild(tr);
}
function setValue(id, v) {
  const row = rows.get(id);
  if (!row) return;
  row.record.value = v;
  const cell = row.tr.children[1];
  cell.textContent = text(v);
  cell.classList.remove("flash");
  void cell.offsetWidth;
  cell.classList.add("flash");
}
let generation = 0;
async function search() {
  // Only the newest search is followed; one that an older answer overtook is dropped.
  const mine = ++generation;
  if (searchId !== null) call("search_unsubscribe", {search_id: searchId});
  searchId = null;
  rows.clear();
  $("rows").textContent = "";
  const r = await call("search_subscribe", {q: $("q").value, kind: $("kind").value,
                                            regex: $("regex").checked, rate: 10, limit: 300});
  if (mine !== generation) {
    if (r.success) call("search_unsubscribe", {search_id: r.data.search_id});
    return;
  }
  searchId = r.success ? r.data.search_id : null;
  $("count").textContent = r.success ? "" : r.error_message;
}
async function select(r) {
  for (const row of rows.values()) row.tr.classList.toggle("selected", row.record === r);
  if (selected && selected.kind === "dataref")
    call("dataref_unsubscribe_values", {datarefs: [{id: selected.id}]});
  selected = r;
  history.length = 0;
  const d = $("detail");
  d.className = "";
  d.innerHTML = "<h2></h2><p class=muted id=desc></p><p>Value: <b id=dv></b></p>";
  d.querySelector("h2").textContent = r.name;
  $("desc").textContent = [r.value_type || r.kind, r.units, r.description, r.owner && "owner " + r.owner,
                           "found in " + r.source].filter(Boolean).join(" · ");
  $("dv").textContent = text(r.kind === "command" ? r.is_active : r.value);
  if (r.kind === "command") {
    d.insertAdjacentHTML("beforeend", "<p><button id=fire>Fire</button> <button id=hold>Hold while pressed</button>" +
                         " <button id=hold1>Hold 1 s</button></p>");
    const set = (active, duration) => call("command_set_is_active",
                                           {commands: [{id: r.id, is_active: active, duration}]});
    $("fire").onclick = () => api("POST", "/api/v2/command/" + r.id + "/activate", {duration: 0});
    $("hold1").onclick = () => api("POST", "/api/v2/command/" + r.id + "/activate", {duration: 1});
    $("hold").onpointerdown = () => set(true);
    $("hold").onpointerup = $("hold").onpointerleave = () => set(false);
    $("hold").onkeydown = (e) => { if (e.key === " " && !e.repeat) set(true); };
    $("hold").onkeyup = (e) => { if (e.key === " ") set(false); };
    await call("command_subscribe_is_active", {commands: [{id: r.id}]});
    return;
  }
  d.insertAdjacentHTML("beforeend", "<canvas id=plot width=600 height=140></canvas>");
  if (r.is_writable) {
    d.insertAdjacentHTML("beforeend", "<p><input id=edit aria-label=Value size=14> <button id=set>Set</button>" +
                         " <button id=freeze>Freeze</button> <button id=unfreeze>Unfreeze</button></p>");
    $("edit").value = typeof r.value === "string" ? atob(r.value).replace(/\0+$/, "") : JSON.stringify(r.value);
    const write = () => {
      let v = $("edit").value;
      v = r.value_type === "data" ? btoa(v) : JSON.parse(v);
      return api("PATCH", "/api/v2/datarefs/" + r.id + "/value", {data: v});
    };
    $("set").onclick = write;
    $("edit").onkeydown = (e) => { if (e.key === "Enter") write(); };
    $("freeze").onclick = () => api("POST", "/api/tarnwick/v1/datarefs/" + r.id + "/freeze", {}).then(freezes);
    $("unfreeze").onclick = () => api("DELETE", "/api/tarnwick/v1/datarefs/" + r.id + "/freeze").then(freezes);
  }
  await call("dataref_subscribe_values", {datarefs: [{id: r.id}]});
  if (typeof r.value === "number") {
    // The plot starts with the minute before, older than the first value pushed.
    const h = await api("GET", "/api/tarnwick/v1/datarefs/" + r.id + "/history").catch(() => null);
    if (!h || selected !== r) return;
    const now = performance.now() / 1000, first = history.length ? history[0][0] : Infinity;
    history.unshift(...h.samples.map((p) => [now + p[0], p[1]]).filter((p) => p[1] !== null && p[0] < first));
    plot();
  }
}
function plot() {
  const c = $("plot");
  if (!c) return;
  const g = c.getContext("2d");
  g.fillStyle = "#111";
  g.fillRect(0, 0, c.width, c.height);
  const now = performance.now() / 1000, pts = history.filter((p) => now - p[0] < 60);
  if (pts.length < 2) return;
  let lo = Math.min(...pts.map((p) => p[1])), hi = Math.max(...pts.map((p) => p[1]));
  if (hi === lo) { hi += 1; lo -= 1; }
  g.strokeStyle = "#6cb6ff";
  g.lineWidth = 2;
  g.beginPath();
  pts.forEach((p, i) => {
    const x = c.width * (1 - (now - p[0]) / 60), y = c.height - 6 - (c.height - 12) * (p[1] - lo) / (hi - lo);
    i ? g.lineTo(x, y) : g.moveTo(x, y);
  });
  g.stroke();
  g.fillStyle = "#aaa";
  g.fillText(String(+hi.toPrecision(6)), 4, 12);
  g.fillText(String(+lo.toPrecision(6)), 4, c.height - 4);
}
async function freezes() {
  const list = await api("GET", "/api/tarnwick/v1/freezes");
  $("freezes").textContent = list.length ? "" : "None";
  for (const f of list) {
    const p = document.createElement("div");
    p.textContent = f.name + " = " + text(f.held) + " (" + f.status + ")";
    $("freezes").appendChild(p);
  }
}
$("snap").onclick = async () => { snapshot = (await api("POST", "/api/tarnwick/v1/snapshots", {})).id; $("changes").textContent = "Snapshot taken"; };
$("changed").onclick = async () => {
  if (snapshot === null) return;
  const c = await api("GET", "/api/tarnwick/v1/snapshots/" + snapshot + "/changed?limit=50");
  $("changes").textContent = c.count + " changed";
  for (const r of c.results) {
    const p = document.createElement("div");
    p.textContent = r.name + ": " + r.old_text + " → " + text(r.value);
    $("changes").appendChild(p);
  }
};
let timer;
for (const id of ["q", "kind", "regex"]) $(id).oninput = () => { clearTimeout(timer); timer = setTimeout(search, 150); };
$("q").onkeydown = (e) => { if (e.key === "ArrowDown" && $("rows").firstChild) $("rows").firstChild.focus(); };
function connect() {
  ws = new WebSocket((location.protocol === "https:" ? "wss://" : "ws://") + location.host +
                     "/api/tarnwick/v1" + (token ? "?token=" + encodeURIComponent(token) : ""));
  ws.onopen = () => { searchId = null; search(); freezes(); };
  ws.onclose = () => { $("status").textContent = "Disconnected; retrying"; setTimeout(connect, 1000); };
  ws.onmessage = (e) => {
    const m = JSON.parse(e.data);
    if (m.type === "result" && pending.has(m.req_id)) { pending.get(m.req_id)(m); pending.delete(m.req_id); }
    if (m.type === "search_update" && m.search_id === searchId) {
      $("count").textContent = m.count + " found" + (m.count > rows.size + m.added.length ? ", first 300 shown" : "");
      m.added.forEach(addRow);
      for (const [id, v] of Object.entries(m.values)) setValue(id, v);
      for (const id of m.removed) { const row = rows.get(String(id)); if (row) { row.tr.remove(); rows.delete(String(id)); } }
    }
    if ((m.type === "dataref_update_values" || m.type === "command_update_is_active") && selected) {
      const v = m.data[String(selected.id)];
      if (v === undefined) return;
      $("dv").textContent = text(v);
      if (typeof v === "number") { history.push([performance.now() / 1000, v]); plot(); }
    }
  };
}
connect();
setInterval(freezes, 2000);
</script>
</body>
</html>
)PAGE";
}

} // namespace twk
