// The browser test's own script, put first into a copy of the report: it
// notes every script error and alert, then, once the page has drawn, checks
// what a person would see and writes PASS or FAIL and the faults into the page.
(function () {
  'use strict';
  var errors = [];
  window.addEventListener('error', function (e) {
    errors.push('error: ' + (e.message || (e.target && e.target.tagName + ' failed to load')));
  }, true);
  window.addEventListener('unhandledrejection', function (e) { errors.push('rejection: ' + e.reason); });
  var consoleError = console.error;
  console.error = function () { errors.push('console.error: ' + Array.prototype.join.call(arguments, ' ')); consoleError.apply(console, arguments); };
  window.alert = function (m) { errors.push('alert(' + m + ') was called'); };

  function text(el) { return el ? el.textContent.trim() : null; }

  // pixels of a colour (not the greys of axes and grid) in the chart's canvases
  function colouredPixels(el) {
    var n = 0;
    Array.prototype.forEach.call(el.querySelectorAll('canvas'), function (c) {
      if (!c.width || !c.height) return;
      var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      for (var i = 0; i < d.length; i += 4) {
        var hi = Math.max(d[i], d[i + 1], d[i + 2]), lo = Math.min(d[i], d[i + 1], d[i + 2]);
        if (d[i + 3] > 100 && hi - lo > 80) n++;
      }
    });
    return n;
  }

  function run() {
    var fails = errors.slice();
    var want = window.reportExpected;
    var data = JSON.parse(document.getElementById('report-data').textContent);
    var rowsOf = {};
    data.charts.forEach(function (c) { rowsOf['chart-' + c.id] = c.rows; });
    var charts = document.querySelectorAll('[data-points]');
    if (charts.length !== want.charts) fails.push(charts.length + ' chart elements with data-points, expected ' + want.charts);
    Array.prototype.forEach.call(charts, function (el) {
      var name = el.id || el.getAttribute('class');
      var points = Number(el.getAttribute('data-points'));
      if (!(points > 0)) fails.push(name + ': data-points is ' + el.getAttribute('data-points'));
      if (el.tagName.toLowerCase() === 'svg') {
        var line = el.querySelector('polyline');
        var drawn = line ? line.getAttribute('points').trim().split(/\s+/).length : 0;
        if (drawn !== points) fails.push(name + ': ' + drawn + ' points drawn, data-points says ' + points);
        if (!el.querySelector('.start') || !el.querySelector('.end')) fails.push(name + ': start or end not marked');
        var bar = el.querySelector('.bar'), width = el.viewBox.baseVal.width;
        if (!bar || !(Number(bar.getAttribute('x2')) - Number(bar.getAttribute('x1')) <= width / 5)) {
          fails.push(name + ': the scale bar is ' + (bar ? bar.getAttribute('x2') : 'missing') + ', wider than a fifth of ' + width);
        }
        return;
      }
      // every value kept is in the rows, in the order of the axis
      var rows = rowsOf[name] || [], values = 0;
      rows.forEach(function (r, i) {
        if (i && r[0] < rows[i - 1][0]) fails.push(name + ': row ' + i + ' stands before the one above it');
        for (var k = 1; k < r.length; k++) values += typeof r[k] === 'number' ? 1 : 0;
      });
      if (String(values) !== el.getAttribute('data-kept')) {
        fails.push(name + ': ' + values + ' values in the rows, data-kept says ' + el.getAttribute('data-kept'));
      }
      // the attribute tells what dygraphs was given
      if (!el.chart || el.chart.numRows() !== points) {
        fails.push(name + ': data-points ' + points + ', dygraphs holds ' + (el.chart ? el.chart.numRows() : 'no chart'));
      }
      var px = colouredPixels(el);
      if (px < 100) fails.push(name + ': only ' + px + ' coloured pixels drawn');
    });

    // decode's summary, as the page shows it
    ['read', 'delivered', 'dropped'].forEach(function (f) {
      var got = text(document.querySelector('[data-figure="' + f + '"]'));
      if (got !== String(want[f])) fails.push('figure ' + f + ': page shows ' + got + ', decode says ' + want[f]);
    });
    [['handler', want.handlers], ['reason', want.reasons]].forEach(function (kind) {
      var rows = document.querySelectorAll('tr[data-' + kind[0] + ']');
      var seen = {};
      Array.prototype.forEach.call(rows, function (tr) {
        var key = tr.getAttribute('data-' + kind[0]);
        seen[key] = true;
        var got = text(tr.querySelector('td.n'));
        if (!(key in kind[1])) fails.push(kind[0] + ' ' + key + ' on the page, not in decode\'s summary');
        else if (got !== String(kind[1][key])) fails.push(kind[0] + ' ' + key + ': page ' + got + ', decode ' + kind[1][key]);
        if (text(tr.querySelector('td')) !== key) fails.push(kind[0] + ' ' + key + ': shown as ' + text(tr.querySelector('td')));
      });
      Object.keys(kind[1]).forEach(function (key) {
        if (!seen[key]) fails.push(kind[0] + ' ' + key + ' in decode\'s summary, missing from the page');
      });
    });

    var showAll = document.getElementById('events-all');
    if (showAll && !showAll.hidden) showAll.click();
    var events = document.querySelectorAll('#events tbody tr');
    var listed = text(document.querySelector('[data-figure="events"]'));
    if (String(events.length) !== listed) fails.push(events.length + ' event rows, the heading says ' + listed);
    var drops = document.querySelectorAll('#events tbody tr.drop').length;
    if (drops !== want.dropped) fails.push(drops + ' drops among the events, decode dropped ' + want.dropped);
    // a click on a row shows its raw text (on the first few thousand, so
    // that the texts checked below include the raw ones)
    Array.prototype.slice.call(events, 0, 3000).forEach(function (tr) {
      tr.click();
      var raw = tr.nextSibling;
      if (!raw || !raw.classList.contains('raw') || raw.textContent.length === 0) fails.push('a click shows no raw text');
    });

    // nothing from the capture became markup
    var foreign = document.querySelectorAll('img, iframe, object, embed, b, [onerror], [onmouseover]');
    if (foreign.length) fails.push(foreign.length + ' elements made from capture texts, the first ' + foreign[0].outerHTML);
    var scripts = document.querySelectorAll('script');
    if (scripts.length !== 4) fails.push(scripts.length + ' script elements, expected this one and the page\'s three');
    (want.shown || []).forEach(function (s) {
      var absent = s.charAt(0) === '!';
      var seen = document.body.textContent.indexOf(absent ? s.slice(1) : s) >= 0;
      if (!absent && !seen) fails.push('not shown as text: ' + s);
      if (absent && seen) fails.push('shown, though it must not be: ' + s.slice(1));
    });
    var out = document.createElement('pre');
    out.id = 'check-result';
    out.textContent = fails.length ? 'FAIL\n' + fails.join('\n') : 'PASS';
    document.body.appendChild(out);
  }
  window.addEventListener('load', function () { setTimeout(run, 50); });
})();
