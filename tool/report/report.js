// The page's own script: hands each chart's rows to dygraphs and fills the
// events table. Everything from the capture arrives in the JSON data block
// and reaches the page only as text nodes (textContent), never as markup.
(function () {
  'use strict';
  var data = JSON.parse(document.getElementById('report-data').textContent);
  var colours = ['#1f6fb4', '#d9480f', '#2b8a3e', '#7048e8', '#c2255c'];

  function pad(n, w) { n = String(n); while (n.length < w) n = '0' + n; return n; }
  function day(d) { return d.getUTCFullYear() + '-' + pad(d.getUTCMonth() + 1, 2) + '-' + pad(d.getUTCDate(), 2); }
  function clock(seconds) {
    var d = new Date(seconds * 1000);
    return pad(d.getUTCHours(), 2) + ':' + pad(d.getUTCMinutes(), 2) + ':' + pad(d.getUTCSeconds(), 2) + '.' +
      pad(d.getUTCMilliseconds(), 3);
  }
  function when(seconds) { return seconds === null ? '' : day(new Date(seconds * 1000)) + ' ' + clock(seconds); }
  // the time written at x of the charts' axis: each stretch of steady clock
  // stands after the one before it ([x, time there, stepped])
  var stretches = data.stretches;
  function timeAt(x) {
    var lo = 0, hi = stretches.length - 1;
    if (hi < 0) return x;
    if (x < stretches[0][0]) return stretches[0][1] - (stretches[0][0] - x);
    while (lo < hi) { var mid = (lo + hi + 1) >> 1; if (stretches[mid][0] <= x) lo = mid; else hi = mid - 1; }
    return stretches[lo][1] + (x - stretches[lo][0]);
  }
  var steps = stretches.filter(function (s) { return s[2]; });

  data.charts.forEach(function (c) {
    var el = document.getElementById('chart-' + c.id);
    if (!el || c.rows.length === 0) return;
    // "gap": the series falls silent there, and dygraphs breaks its line at NaN
    var rows = c.rows.map(function (r) {
      var o = r.map(function (v) { return v === 'gap' ? NaN : v; });
      if (data.timed) o[0] = new Date(r[0] * 1000);
      return o;
    });
    var series = {};
    c.onY2.forEach(function (label) { series[label] = { axis: 'y2' }; });
    var legend = document.createElement('div');
    legend.className = 'legend';
    el.parentNode.insertBefore(legend, el);
    var options = {
      labels: c.labels,
      ylabel: c.y,
      series: series,
      colors: colours.slice(0, c.labels.length - 1),
      connectSeparatedPoints: true,
      underlayCallback: function (ctx, area, g) {
        // a dashed line where the clock stepped
        ctx.save();
        ctx.strokeStyle = '#868e96';
        ctx.setLineDash([4, 4]);
        steps.forEach(function (s) {
          var x = g.toDomXCoord(data.timed ? s[0] * 1000 : s[0]);
          if (x < area.x || x > area.x + area.w) return;
          ctx.beginPath();
          ctx.moveTo(x, area.y);
          ctx.lineTo(x, area.y + area.h);
          ctx.stroke();
        });
        ctx.restore();
      },
      stepPlot: c.steps,
      strokeWidth: 1.6,
      drawPoints: rows.length < 80,
      labelsUTC: true,
      legend: 'always',
      labelsDiv: legend,
      labelsSeparateLines: false,
      axes: {
        x: data.timed ? {
          axisLabelWidth: 80,
          // the times as written, not the places on the axis
          axisLabelFormatter: function (d) { return clock(timeAt(d.getTime() / 1000)).slice(0, 8); },
          valueFormatter: function (ms) { return when(timeAt(ms / 1000)); }
        } : { axisLabelWidth: 80 },
        y: { axisLabelWidth: 60 },
        y2: { independentTicks: true }
      },
      xlabel: data.timed ? undefined : 'line number'
    };
    if (c.y2) options.y2label = c.y2;
    el.chart = new Dygraph(el, rows, options);
  });

  // ---- events: all of them are in the data; the table shows them a page
  // at a time, so that a day's capture opens as quickly as a short one
  var PAGE = 500;
  var tbody = document.querySelector('#events tbody');
  var more = document.getElementById('events-more');
  var all = document.getElementById('events-all');
  var shownCount = document.getElementById('events-shown');
  var matching = data.events;
  var shown = 0;
  function cell(tr, text, cls) {
    var td = document.createElement('td');
    td.textContent = text;
    if (cls) td.className = cls;
    tr.appendChild(td);
    return td;
  }
  function where(e) { return (data.files.length > 1 ? data.files[e[1]] + ':' : '') + e[2]; }
  function row(e) {
    // [time, file, line, dir, id, what, name, values, raw, cut]
    var tr = document.createElement('tr');
    if (e[4] < 0) tr.className = 'drop';
    cell(tr, data.timed ? when(e[0]) : String(e[2]), 'n');
    cell(tr, where(e), 'n').title = data.files[e[1]] + ':' + e[2];
    cell(tr, e[3]);
    cell(tr, e[4] > 0 ? String(e[4]) : '');
    cell(tr, e[5]);
    cell(tr, e[6]);
    var values = cell(tr, '', 'values');
    var box = document.createElement('div');
    box.textContent = e[7];
    values.appendChild(box);
    tr.event = e;
    return tr;
  }
  function showMore(n) {
    var frag = document.createDocumentFragment();
    var end = Math.min(matching.length, shown + n);
    for (; shown < end; shown++) frag.appendChild(row(matching[shown]));
    tbody.appendChild(frag);
    var rest = matching.length - shown;
    shownCount.textContent = shown === data.events.length ? 'all ' + shown + ' shown' :
      shown + ' of ' + matching.length + (matching === data.events ? '' : ' matching') + ' shown';
    more.hidden = all.hidden = rest === 0;
    more.textContent = 'show ' + Math.min(rest, PAGE) + ' more';
    all.textContent = 'show all ' + matching.length;
  }
  more.addEventListener('click', function () { showMore(PAGE); });
  all.addEventListener('click', function () { showMore(matching.length); });
  showMore(PAGE);
  tbody.addEventListener('click', function (ev) {
    var tr = ev.target.closest('tr');
    if (!tr || tr.classList.contains('raw')) return;
    var next = tr.nextSibling;
    if (next && next.classList.contains('raw')) { next.remove(); return; }
    // the decoded values whole, and the line as it stands in the capture
    var raw = document.createElement('tr');
    raw.className = 'raw';
    var td = document.createElement('td');
    td.colSpan = 7;
    var cut = tr.event[9] ? ' (cut: the first ' + data.cut + ' bytes)' : '';
    [['values' + cut, tr.event[7]], ['raw text, ' + data.files[tr.event[1]] + ' line ' + tr.event[2] + cut, tr.event[8]]].forEach(function (p) {
      var h = document.createElement('div');
      h.className = 'what';
      h.textContent = p[0];
      var pre = document.createElement('pre');
      pre.textContent = p[1];
      td.appendChild(h);
      td.appendChild(pre);
    });
    raw.appendChild(td);
    tr.parentNode.insertBefore(raw, next);
  });
  var timer = null;
  document.getElementById('filter').addEventListener('input', function (ev) {
    clearTimeout(timer);
    timer = setTimeout(function () {
      var want = ev.target.value.toLowerCase();
      matching = want === '' ? data.events : data.events.filter(function (e) {
        return ((data.timed ? when(e[0]) : '') + ' ' + where(e) + ' ' + e[3] + ' ' + e[4] + ' ' + e[5] + ' ' + e[6] + ' ' +
          e[7]).toLowerCase().indexOf(want) >= 0;
      });
      tbody.textContent = '';
      shown = 0;
      showMore(PAGE);
    }, 150);
  });
})();
