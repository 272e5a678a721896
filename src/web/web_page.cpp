/*
 * Holds the whole web page as three string constants: markup, script and style. The markup
 * supplies empty elements with ids, the script polls the JSON API and fills them, and the style
 * keys on the same ids and on class names the script assigns. Some of those class names come
 * straight from the answers: the status's mode becomes the class of the mode element, and an
 * event's class is added to its echo line. An id, class or JSON field renamed in one place must
 * therefore be renamed in the others, as the compiler sees only text and cannot notice a mismatch.
 */
#include "web/web_page.h"

namespace sky {

// The raw string ends at the first )html" sequence, so quotes and parentheses need no escaping but
// that sequence must not occur inside. Elements with a dash hold their place until the first
// status answer. The meter's maximum of 128 matches the upper end of the station's level. The
// option values of the picture selector go unchanged into the mode parameter of picture requests,
// so they are part of the request format, not mere labels. The colorgramme image starts hidden
// with its substitute text shown; the script swaps the two when the image loads or fails. The
// script is deferred, so it runs after the markup is parsed.
const std::string_view kPageHtml = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Skyecholog station</title>
<link rel="stylesheet" href="/page.css">
<script src="/page.js" defer></script>
</head>
<body>
<header>
<h1>Skyecholog <span id="table"></span></h1>
<p id="connection" class="stale">connecting…</p>
</header>
<section id="status">
<div><span class="label">Level</span> <span id="level">–</span> / trigger <span id="trigger">–</span>
<meter id="level-meter" min="0" max="128" value="0"></meter></div>
<div><span class="label">Mode</span> <span id="mode">–</span></div>
<div><span class="label">Events</span> <span id="events-hour">–</span> this hour,
<span id="events-today">–</span> today, <span id="events-total">–</span> in the table</div>
<div><span class="label">Last event</span> <span id="last-event">–</span></div>
<div><span class="label">Audio lost</span> <span id="lost">–</span> s,
<span class="label">free disk</span> <span id="free">–</span></div>
<div><span class="label">Since</span> <span id="started">–</span></div>
</section>
<section>
<h2>Events per UTC hour</h2>
<div id="chart"></div>
</section>
<section>
<h2>This month</h2>
<img id="colorgramme" alt="colorgramme of this month" hidden>
<p id="no-colorgramme">no events this month yet</p>
</section>
<section>
<h2>Last events <select id="picture-mode" aria-label="picture">
<option value="oscillogram">oscillogram</option>
<option value="spectrogram">spectrogram</option></select></h2>
<ol id="events" reversed></ol>
</section>
</body>
</html>
)html";

// Each poll schedules the next only after its own requests end, so polls do not overlap. When the
// last event's name differs from newest, rows after newest are requested; a 404 falls back to
// reloading the last 50. Rows arrive oldest first and each goes to the top, so the newest ends up
// first. eventCount and chartHour are set only after the chart's data arrived, so a failed request
// is retried; the -1 forces the first load. In the chart, a count of 3 against a maximum of 12
// gives a bar of 30 of 120 units, and nonzero counts get at least 1.
const std::string_view kPageScript = R"js("use strict";
(function () {
  const kEvents = 50, kPollMs = 2000, kChartDays = 3;
  const $ = (id) => document.getElementById(id);
  let newest = null, eventCount = -1, chartHour = "", pictureMode = "oscillogram";

  function text(id, value) { $(id).textContent = value; }
  function bytes(n) {
    if (n === null) return "unknown";
    const units = ["B", "KiB", "MiB", "GiB", "TiB"];
    let u = 0;
    while (n >= 1024 && u < units.length - 1) { n /= 1024; u++; }
    return n.toFixed(u ? 1 : 0) + " " + units[u];
  }
  function when(iso) { return iso ? iso.replace("T", " ").replace(":00Z", " UTC") : "–"; }
  async function getJson(url) {
    const r = await fetch(url, { cache: "no-store", credentials: "same-origin" });
    if (!r.ok) { const e = new Error(url + ": " + r.status); e.status = r.status; throw e; }
    return r.json();
  }

  function eventItem(e) {
    const li = document.createElement("li");
    li.className = "event";
    li.dataset.name = e.name;
    const title = document.createElement("div");
    title.className = "title";
    title.textContent = e.n + ". " + e.name + "  " + when(e.start) +
      (e.duration === null ? "" : "  " + e.duration.toFixed(2) + " s");
    li.appendChild(title);
    if (e.class !== undefined) {
      const echo = document.createElement("div");
      echo.className = "echo " + e.class;
      const signed = (x) => (x > 0 ? "+" : "") + x.toFixed(1);
      echo.textContent = e.class + ", SNR " + e.snr_db.toFixed(1) + " dB, Doppler " +
        signed(e.doppler_hz) + " Hz";
      li.appendChild(echo);
    }
    if (e.file) {
      const img = document.createElement("img");
      img.className = "picture";
      img.alt = pictureMode + " of " + e.name;
      img.loading = "lazy";
      img.src = "/picture/" + encodeURIComponent(e.name) + ".png?mode=" + pictureMode;
      li.appendChild(img);
      const audio = document.createElement("audio");
      audio.controls = true;
      audio.preload = "metadata";
      audio.src = "/audio/" + encodeURIComponent(e.name) + ".wav";
      li.appendChild(audio);
    } else {
      const none = document.createElement("p");
      none.className = "nofile";
      none.textContent = "no audio file";
      li.appendChild(none);
    }
    return li;
  }

  function addEvents(rows, replace) {
    const list = $("events");
    if (replace) list.replaceChildren();
    for (const e of rows) list.insertBefore(eventItem(e), list.firstChild);
    while (list.children.length > kEvents) list.removeChild(list.lastChild);
    if (rows.length) newest = rows[rows.length - 1].name;
    else if (replace) newest = null;
  }

  async function loadEvents(lastName) {
    if (newest !== null && lastName !== null) {
      try {
        addEvents(await getJson("/api/events?since=" + encodeURIComponent(newest)), false);
        return;
      } catch (e) {
        if (e.status !== 404) throw e;
      }
    }
    addEvents(await getJson("/api/events?last=" + kEvents), true);
  }

  function drawChart(data) {
    const ns = "http://www.w3.org/2000/svg";
    const hours = data.hours, w = 8, h = 120, top = 14;
    const most = Math.max(1, ...hours.map((x) => x.count));
    const svg = document.createElementNS(ns, "svg");
    svg.setAttribute("viewBox", "0 0 " + hours.length * w + " " + (h + top + 14));
    svg.setAttribute("role", "img");
    hours.forEach((x, i) => {
      if (x.start.endsWith("T00:00:00Z")) {
        const day = document.createElementNS(ns, "text");
        day.setAttribute("x", i * w + 1);
        day.setAttribute("y", h + top + 12);
        day.setAttribute("class", "day");
        day.textContent = x.start.slice(8, 10) + "." + x.start.slice(5, 7);
        svg.appendChild(day);
      }
      if (!x.count) return;
      const bar = document.createElementNS(ns, "rect");
      const bh = Math.max(1, Math.round(h * x.count / most));
      bar.setAttribute("x", i * w + 0.4);
      bar.setAttribute("width", w * 0.9);
      bar.setAttribute("y", top + h - bh);
      bar.setAttribute("height", bh);
      bar.setAttribute("class", "bar");
      const tip = document.createElementNS(ns, "title");
      tip.textContent = when(x.start) + ": " + x.count;
      bar.appendChild(tip);
      svg.appendChild(bar);
      const mark = document.createElementNS(ns, "text");
      mark.setAttribute("x", i * w + w / 2);
      mark.setAttribute("y", top + h - bh - 2);
      mark.setAttribute("class", "mark");
      mark.textContent = x.count;
      svg.appendChild(mark);
    });
    $("chart").replaceChildren(svg);
  }

  function showStatus(s) {
    text("table", s.table);
    text("level", s.level);
    text("trigger", s.trigger_level);
    $("level-meter").value = s.level;
    text("mode", s.mode === "recording" ? "recording an event" : "waiting");
    $("mode").className = s.mode;
    text("events-hour", s.events_this_hour);
    text("events-today", s.events_today);
    text("events-total", s.events);
    text("last-event", s.last_event ? s.last_event.name + "  " + when(s.last_event.start) : "none yet");
    text("lost", s.audio_lost_seconds);
    $("lost").className = s.audio_lost_seconds > 0 ? "bad" : "";
    text("free", bytes(s.free_bytes));
    text("started", when(s.started));
  }

  async function poll() {
    try {
      const s = await getJson("/api/status");
      showStatus(s);
      const last = s.last_event ? s.last_event.name : null;
      if (last !== newest || eventCount < 0) await loadEvents(last);
      const hour = s.now.slice(0, 13);
      if (s.events !== eventCount || hour !== chartHour) {
        drawChart(await getJson("/api/hours?days=" + kChartDays));
        const img = $("colorgramme");
        img.src = "/colorgramme.png?v=" + s.events + "-" + hour;
        chartHour = hour;
        eventCount = s.events;
      }
      text("connection", "updated " + when(s.now));
      $("connection").className = "";
    } catch (e) {
      text("connection", "no answer from the station (" + e.message + ")");
      $("connection").className = "stale";
    }
    setTimeout(poll, kPollMs);
  }

  document.addEventListener("DOMContentLoaded", () => {
    const img = $("colorgramme");
    img.addEventListener("load", () => { img.hidden = false; $("no-colorgramme").hidden = true; });
    img.addEventListener("error", () => { img.hidden = true; $("no-colorgramme").hidden = false; });
    $("picture-mode").addEventListener("change", (ev) => {
      pictureMode = ev.target.value;
      for (const p of document.querySelectorAll("img.picture")) {
        p.src = p.src.replace(/mode=\w+/, "mode=" + pictureMode);
      }
    });
    poll();
  });
})();
)js";

// The colorgramme has no display rule on purpose of its hidden attribute: a display value set here
// would override the attribute and show the image before it loads. Font sizes inside the chart are
// in viewBox units, not screen pixels, and scale with the drawing: each hour is 8 units wide, so
// 72 hours make 576 units stretched to the full width. List numbering is turned off because the
// script writes each row's own number into its title. The stale rule outranks the plain connection
// colour by its extra class, so clearing the class name is enough to restore the normal look.
const std::string_view kPageStyle = R"css(
body { font-family: sans-serif; margin: 0 auto; max-width: 880px; padding: 0 12px;
       background: #f4f6f4; color: #122; }
h1 { font-size: 1.4em; margin: 12px 0 0; }
h1 span { font-weight: normal; color: #556; font-size: 0.8em; }
h2 { font-size: 1.1em; margin: 18px 0 6px; }
section { background: #fff; border-radius: 6px; padding: 8px 12px; margin: 10px 0; }
#status div { margin: 3px 0; }
.label { color: #567; }
#connection { margin: 2px 0; font-size: 0.85em; color: #567; }
#connection.stale, .bad { color: #b00; }
#mode.recording { color: #c0c; font-weight: bold; }
meter { width: 160px; vertical-align: middle; }
#chart svg { width: 100%; height: auto; background: #fafcff; }
#chart .bar { fill: #8080ff; }
#chart .mark { font-size: 6px; text-anchor: middle; fill: #333; }
#chart .day { font-size: 8px; fill: #333; }
#colorgramme { max-width: 100%; }
#events { padding-left: 0; list-style: none; }
.event { border-top: 1px solid #dde; padding: 6px 0; }
.event .title { font-family: monospace; margin-bottom: 4px; }
.event img { display: block; max-width: 100%; }
.event audio { width: 100%; max-width: 399px; margin-top: 4px; }
.nofile { color: #777; margin: 0; }
.event .echo { font-size: 0.9em; color: #345; margin-bottom: 4px; }
.event .echo.overdense { color: #a05000; font-weight: bold; }
select { font-size: 0.8em; }
)css";

}  // namespace sky
