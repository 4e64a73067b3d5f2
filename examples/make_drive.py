#!/usr/bin/env python3
"""Regenerate drive.jsonl, a recorded inbound session of a short drive.

The capture is what the navigation application sent to the head unit during a
4.7 km drive in Beijing (Xueyuan Rd, North 4th Ring Rd, to a car park by the
National Stadium): start-up, search, destination, guidance with positioning
data, arrival, a parking notice and account messages. A handful of lines are
deliberately malformed or unroutable, as a real capture has them.

The car is simulated second by second so that the guidance numbers agree with
each other. About 100 s of the ring-road stretch are missing from the
capture (marked by a comment), so that the turn-by-turn stream stays near two
hundred lines; the numbers on either side of the gap still agree. The output
is deterministic (fixed seed): running the script again
rewrites the same bytes. It checks every line before writing the file.

    python3 examples/make_drive.py            # writes examples/drive.jsonl
"""

import base64
import datetime
import json
import math
import os
import random
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "drive.jsonl")
rng = random.Random(20240518)

# Local time (UTC+8) of the first recorded line.
T_START = datetime.datetime(2024, 5, 18, 14, 29, 48)

# ---------------------------------------------------------------- output

lines = []          # (text, deliberately_bad)


def emit(obj):
    lines.append((json.dumps(obj, ensure_ascii=False, separators=(",", ":")), False))


def emit_raw(text, bad):
    lines.append((text, bad))


def comment(text):
    lines.append(("# " + text, False))


def blank():
    lines.append(("", False))


# ---------------------------------------------------------------- geometry

def metres(a, b):
    lat = math.radians((a[1] + b[1]) / 2)
    dx = (b[0] - a[0]) * 111320.0 * math.cos(lat)
    dy = (b[1] - a[1]) * 110574.0
    return math.hypot(dx, dy)


def bearing(a, b):
    lat = math.radians((a[1] + b[1]) / 2)
    dx = (b[0] - a[0]) * math.cos(lat)
    dy = b[1] - a[1]
    return math.degrees(math.atan2(dx, dy)) % 360.0


# name, shape points, speed limit, road type, expected speed for the ETA (m/s),
# cruise speed (m/s), speed through the manoeuvre at its end (m/s), turn id
SEGMENTS = [
    dict(name="学院路", pts=[(116.35620, 39.98050), (116.35650, 39.98520)],
         limit=60, rtype=4, exp=9.0, cruise=14.2, vend=7.0, turn=3),
    dict(name="Xueyuan Qiao Ramp", pts=[(116.35650, 39.98520), (116.35760, 39.98645),
                                        (116.35900, 39.98690)],
         limit=40, rtype=7, exp=9.0, cruise=11.0, vend=13.0, turn=4),
    dict(name="北四环中路", pts=[(116.35900, 39.98690), (116.37000, 39.98740),
                                 (116.38200, 39.98780), (116.39350, 39.98800)],
         limit=80, rtype=1, exp=18.0, cruise=21.6, vend=12.0, turn=5),
    dict(name="北四环中路辅路", pts=[(116.39350, 39.98800), (116.39750, 39.98810)],
         limit=50, rtype=5, exp=8.0, cruise=11.5, vend=0.0, turn=2),
    dict(name="北辰西路", pts=[(116.39750, 39.98810), (116.39780, 39.99200)],
         limit=50, rtype=4, exp=8.0, cruise=11.0, vend=4.5, turn=3),
    dict(name="Guojia Tiyuchang Beilu", pts=[(116.39780, 39.99200), (116.39960, 39.99230)],
         limit=0, rtype=9, exp=4.5, cruise=7.5, vend=0.0, turn=15),
]
DEST_NAME = "国家体育场P2停车场"
DEST = SEGMENTS[-1]["pts"][-1]

# cumulative start of each segment and of each shape edge
seg_start = []
edges = []           # (s0, length, a, b, segment index)
s = 0.0
for i, seg in enumerate(SEGMENTS):
    seg_start.append(s)
    for a, b in zip(seg["pts"], seg["pts"][1:]):
        d = metres(a, b)
        edges.append((s, d, a, b, i))
        s += d
    seg["len"] = s - seg_start[i]
TOTAL = s


def locate(pos):
    for s0, d, a, b, i in edges:
        if pos <= s0 + d:
            f = max(0.0, (pos - s0) / d)
            return (a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f,
                    bearing(a, b), i)
    s0, d, a, b, i = edges[-1]
    return b[0], b[1], bearing(a, b), i


# Cameras: (route position, type, speed); type 1 speed check, 2 red light.
CAMERAS = [
    (seg_start[0] + 380, 1, 60),
    (seg_start[2] + 1250, 1, 80),
    (seg_start[2] + 2880, 1, 80),
    (seg_start[4] - 1, 2, 0),
]
# Traffic lights on the route; the one at the left turn onto 北辰西路 is red.
LIGHTS = [seg_start[0] + 200, seg_start[4] - 2, seg_start[5] - 2]
RED_LIGHT = LIGHTS[1]
RED_WAIT = 10

# ---------------------------------------------------------------- simulation

def eta(pos, seg_idx):
    rem = seg_start[seg_idx] + SEGMENTS[seg_idx]["len"] - pos
    t = rem / SEGMENTS[seg_idx]["exp"]
    for seg in SEGMENTS[seg_idx + 1:]:
        t += seg["len"] / seg["exp"]
    return t


def simulate():
    """One state per second from departure to arrival."""
    states = []
    pos, v, t = 0.0, 0.0, 0
    waited = 0
    noise = 0.0
    stop_line = seg_start[4] - 3.0
    while True:
        lon, lat, head, i = locate(pos)
        states.append(dict(t=t, pos=pos, v=v, lon=lon, lat=lat, head=head, seg=i))
        if pos >= TOTAL - 0.3:
            break
        t += 1
        if waited < RED_WAIT and pos >= stop_line - 0.6:
            waited += 1          # standing at the red light
            v = 0.0
            continue
        noise = max(-0.8, min(0.8, noise + rng.uniform(-0.3, 0.3)))
        target = SEGMENTS[i]["cruise"] + noise
        # slow down for the manoeuvres ahead, and for the red light
        for j in range(i, len(SEGMENTS)):
            end = seg_start[j] + SEGMENTS[j]["len"]
            vend = SEGMENTS[j]["vend"]
            if j == 3:
                if waited < RED_WAIT:
                    end, vend = stop_line, 0.0
                else:
                    vend = 4.0
            d = max(0.0, end - pos)
            target = min(target, math.sqrt(vend * vend + 2 * 1.6 * d))
        nv = max(0.0, min(v + 1.5, max(v - 2.4, target)))
        step = (v + nv) / 2
        if target > 0:
            step = max(step, 0.3)
        pos = min(pos + step, TOTAL)
        if waited < RED_WAIT:
            pos = min(pos, stop_line)
        v = nv
    states[-1]["v"] = 0.0
    return states


states = simulate()
N = len(states)
TOTAL_TIME = int(round(eta(0.0, 0)))

# The logger lost about two minutes on the ring road; keep the gap wholly
# inside that segment, ending before the prompts for the last camera and exit.
ring = [st["t"] for st in states if st["seg"] == 2]
GAP_FIRST = ring[0] + 8
GAP_LAST = max(st["t"] for st in states
               if st["seg"] == 2 and st["pos"] < CAMERAS[2][0] - 540)
assert GAP_LAST - GAP_FIRST > 60


def recorded(t):
    return not (GAP_FIRST <= t <= GAP_LAST)


def clock(t_drive):
    return T_GUIDE + datetime.timedelta(seconds=t_drive)


# ---------------------------------------------------------------- positioning

SATS = [  # (type 0 GPS / 1 BeiDou, number, base C/N0)
    (0, 2, 41), (0, 5, 36), (0, 6, 44), (0, 12, 39), (0, 13, 31), (0, 15, 45),
    (0, 19, 28), (0, 24, 42), (0, 25, 34), (1, 3, 40), (1, 6, 38), (1, 9, 43),
    (1, 14, 35), (1, 16, 30), (1, 27, 46),
]


def satellites(shadowed=False):
    data = []
    for typ, num, base in SATS:
        cno = base + rng.randint(-3, 2) - (9 if shadowed else 0)
        if cno < 22:
            continue
        data.append(dict(Type=typ, Number=num, CNo=cno))
    while len(data) > 14:
        data.pop(rng.randrange(len(data)))
    assert 8 <= len(data) <= 14
    emit({"Id": 30603, "Ret": 0,
          "38dbCnt": sum(1 for d in data if d["CNo"] >= 38),
          "40dbCnt": sum(1 for d in data if d["CNo"] >= 40),
          "Data": data})


def dead_reckoning(yaw_rate, accel):
    emit({"Id": 30604, "Ret": 0,
          "GroyRoll": round(rng.uniform(-0.35, 0.35), 6),
          "GroyPitch": round(rng.uniform(-0.25, 0.25), 6),
          "GroyYaw": round(yaw_rate + rng.uniform(-0.08, 0.08), 6),
          "AcceRoll": round(rng.uniform(-0.12, 0.12) + yaw_rate * 0.05, 4),
          "AccePitch": round(accel + rng.uniform(-0.05, 0.05), 4),
          "AcceYaw": round(9.806 + rng.uniform(-0.04, 0.04), 4),
          "InstallRoll": 0.42, "InstallPitch": -1.37, "InstallYaw": 0.85})


def nmea_rmc(when_local, lon, lat, v, head):
    utc = when_local - datetime.timedelta(hours=8)
    lat += rng.uniform(-1.2, 1.2) / 110574.0
    lon += rng.uniform(-1.2, 1.2) / 85300.0

    def dm(deg, width):
        d = int(deg)
        return "%0*d%07.4f" % (width, d, (deg - d) * 60.0)

    body = "GPRMC,%s.00,A,%s,N,%s,E,%.2f,%.1f,%s,,,A" % (
        utc.strftime("%H%M%S"), dm(lat, 2), dm(lon, 3), v * 1.943844,
        head if v > 0.5 else 0.0, utc.strftime("%d%m%y"))
    cs = 0
    for ch in body:
        cs ^= ord(ch)
    emit({"Id": 30600, "Ret": 0, "NmeaData": "$%s*%02X" % (body, cs)})


def gps_time(when):
    emit({"Id": 30100, "GpsValid": 1, "Year": when.year, "Month": when.month,
          "Day": when.day, "Hour": when.hour, "Minute": when.minute,
          "Second": when.second})


heartbeat_no = [0]


def heartbeat():
    heartbeat_no[0] += 1
    emit({"Id": 30900, "HeartBeat": heartbeat_no[0]})


# ---------------------------------------------------------------- places

def place(name, lon, lat, poi_id, addr, tel, origin):
    return {"Lon": round(lon, 6), "Lat": round(lat, 6),
            "Distance": int(round(metres(origin, (lon, lat)))),
            "PoiName": name, "PoiId": poi_id, "PoiAddr": addr, "PoiTel": tel}


START = SEGMENTS[0]["pts"][0]
LONG_NAME = ("国家体育场（鸟巢）地下停车场P1区东侧入口（北辰西路与国家体育场南路交叉口向东"
             "200米路北，限高2.2米，大型车辆请绕行至北辰东路P3区入口）")
assert len(LONG_NAME.encode()) > 189
SLASH_TEL = "010-84373008/84373009"   # written with an escaped slash below

# ---------------------------------------------------------------- start-up

comment("14:29:48 start-up: navigation application launched, link to the head unit up")
emit({"Id": 30000})
# the head unit's own UUID answer, looped back into the capture
emit_raw('{"Id":40000,"UUID":"5f2c9a7e-3b1d-4e8a-9c6f-0d4b7a21e8c3"}', True)
emit({"Id": 30101})
emit({"Id": 31002, "SoftVer": "NV3.8.2.240426_r1107",
      "DataVer": "24.04.17.0930\n全国基础数据 2024Q2 (增量 0417)", "Channel": "HU-C0312"})
heartbeat()
emit({"Id": 30700, "Status": 1, "Ret": 0})
emit({"Id": 30702, "WifiOpenReq": 1})
emit({"Id": 30203})
emit({"Id": 30100, "GpsValid": 0, "Year": 2024, "Month": 5, "Day": 18,
      "Hour": 14, "Minute": 29, "Second": 50})
emit({"Id": 30309, "CurCityName": "北京市"})
emit({"Id": 30300, "Ret": 0, "Lon": int(round(START[0] * 1e6)), "Lat": int(round(START[1] * 1e6)),
      "PoiName": "学院路北口", "Addr": "北京市海淀区学院路", "Tel": "",
      "Province": "北京市", "City": "北京市", "District": "海淀区"})
satellites()
emit({"Id": 30605, "Time": int((T_START + datetime.timedelta(seconds=21)
                                 - datetime.timedelta(hours=8))
                                .replace(tzinfo=datetime.timezone.utc).timestamp())})
gps_time(T_START + datetime.timedelta(seconds=22))
nmea_rmc(T_START + datetime.timedelta(seconds=23), START[0], START[1], 0.0, 0.0)
dead_reckoning(0.0, 0.0)
emit({"Id": 30308, "ScaleStatus": 3})
blank()

# ---------------------------------------------------------------- search

comment("14:30:26 search: favourites, keyword \"国家体育场\", parking around it")
emit({"Id": 30307, "Ret": 0, "FunctionId": 1, "Data": [
    place("家", 116.349712, 40.006883, "H0100-000381", "北京市海淀区清华东路17号院", "", START),
    place("公司", 116.310544, 39.984207, "H0100-000382",
          "北京市海淀区中关村大街27号中关村大厦", "010-82570011", START)]})
emit_raw('[{"Id":30900,"HeartBeat":2}]', True)
heartbeat()
results = [
    place("国家体育场", 116.396584, 39.992877, "P110105-000217", "北京市朝阳区国家体育场南路1号",
          "010-84373008", START),
    place(LONG_NAME, 116.394120, 39.991530, "P110105-004302", "北京市朝阳区北辰西路",
          "", START),
    place(DEST_NAME, DEST[0], DEST[1], "P110105-004317",
          "北京市朝阳区国家体育场北路(Guojia Tiyuchang Beilu)", SLASH_TEL, START),
    place("国家体育场\"鸟巢\"文化中心", 116.397831, 39.993512, "P110105-006120",
          "北京市朝阳区国家体育场南路1号鸟巢南侧", "010-84373011", START),
    place("Beijing National Stadium - South Gate", 116.396702, 39.990955, "P110105-000218",
          "1 Guojia Tiyuchang Nanlu, Chaoyang, Beijing", "", START),
    place("国家体育场-地铁站", 116.392893, 39.993021, "P110105-009911",
          "8号线", "", START),
]
text = json.dumps({"Id": 30500, "Ret": 0, "Data": results}, ensure_ascii=False,
                  separators=(",", ":"))
assert text.count(SLASH_TEL) == 1
emit_raw(text.replace(SLASH_TEL, SLASH_TEL.replace("/", "\\/")), False)
gps_time(T_START + datetime.timedelta(seconds=52))
emit({"Id": 30501, "Ret": 0, "Data": [
    place(DEST_NAME, DEST[0], DEST[1], "P110105-004317",
          "北京市朝阳区国家体育场北路", "010-84373008", DEST),
    place("国家体育场P3停车场", 116.401215, 39.994310, "P110105-004318",
          "北京市朝阳区北辰东路", "", DEST),
    place("奥林匹克公园公共停车场(南区)", 116.393102, 39.996870, "P110105-005541",
          "北京市朝阳区北辰西路与科荟南路交叉口", "010-84985566", DEST),
]})
satellites()
blank()

# ---------------------------------------------------------------- destination

T_GUIDE = T_START + datetime.timedelta(seconds=96)
comment("14:31:05 destination: %s, route preference, guidance starts at %s"
        % (DEST_NAME, T_GUIDE.strftime("%H:%M:%S")))
emit({"Id": 30414, "Ret": 0, "Err": 0})
emit({"Id": 30406, "PoiName": DEST_NAME, "Lon": DEST[0], "Lat": DEST[1],
      "ShowLon": 116.399512, "ShowLat": 39.992215, "RoutingPolicy": 2, "PoiId": "P110105-004317",
      "PoiAddr": "北京市朝阳区国家体育场北路", "PoiType": 3})
emit({"Id": 30400, "Ret": 1})
emit({"Id": 30408, "NaviInfoMessage": 1, "NaviInfo": 0})
blank()

# ---------------------------------------------------------------- guidance

comment("guidance: %.1f km, about %d min; turn-by-turn once a second"
        % (TOTAL / 1000.0, round(TOTAL_TIME / 60.0)))


def seg_remaining(st):
    return seg_start[st["seg"]] + SEGMENTS[st["seg"]]["len"] - st["pos"]


def tbt(st, arrived=False):
    i = st["seg"]
    seg = SEGMENTS[i]
    rem_total = max(0, int(round(TOTAL - st["pos"])))
    rem_seg = max(0, int(round(seg_remaining(st))))
    # cameras show from 500 m on the ring road, 300 m elsewhere
    ahead = [(k, c) for k, c in enumerate(CAMERAS)
             if 0 < c[0] - st["pos"] <= (500 if c[2] >= 80 else 300)]
    cam = dict(dist=0, type=0, speed=0, index=0)
    if ahead:
        k, c = ahead[0]
        cam = dict(dist=int(round(c[0] - st["pos"])), type=c[1], speed=c[2], index=k)
    nxt = SEGMENTS[i + 1]["name"] if i + 1 < len(SEGMENTS) else "目的地"
    head = st["head"] + (rng.uniform(-1.5, 1.5) if st["v"] > 0.5 else 0.0)
    rt = int(round(eta(st["pos"], i))) if not arrived else 0
    return {
        "Id": 30409, "Type": 1, "CurRoadName": seg["name"], "NextRoadName": nxt,
        "u32SapaDistance": 0, "u32SapaType": 0,
        "u32CameraDstance": cam["dist"], "u32CameraType": cam["type"],
        "u32CameraSpeed": cam["speed"], "u32CameraIndex": cam["index"],
        "TurnId": seg["turn"],
        "u32TotalRemainDis": 0 if arrived else rem_total,
        "u32TotalArrivalTime": rt,
        "NextDis": 0 if arrived else rem_seg,
        "u32SegmentArrivalTime": 0 if arrived else int(round(rem_seg / seg["exp"])),
        "u32CarDirection": int(round(head)) % 360,
        "u32LimitedSpeed": seg["limit"],
        "u32SegmentNum": i, "u32CurPointNum": int(st["pos"] // 12),
        "RoundaboutId": 0,
        "u32TotalAllDis": int(round(TOTAL)), "u32TotalAllTime": TOTAL_TIME,
        "u32CarSpeed": int(round(st["v"] * 3.6)),
        "u32TrafficLightNum": sum(1 for p in LIGHTS if p > st["pos"]),
        "u32SapaNum": 0, "srSapaName": "",
        "u32CurRoadType": seg["rtype"],
        "bArriveStatus": 1 if arrived else 0,
    }


def round50(x):
    return int(x // 50) * 50


# voice prompts: (trigger, text); a trigger is a predicate on (previous, current)
def crossing(seg_idx, rem):
    return lambda p, c: (c["seg"] == seg_idx and p is not None and p["seg"] == seg_idx
                         and seg_remaining(p) > rem >= seg_remaining(c))


def entering(seg_idx, after=2):
    return lambda p, c: c["seg"] == seg_idx and c["t"] == first_t[seg_idx] + after


first_t = {}
for st in states:
    first_t.setdefault(st["seg"], st["t"])

PROMPTS = [
    (lambda p, c: c["t"] == 0,
     "开始导航，全程%.1f公里，预计%d分钟到达，沿学院路向北行驶"
     % (TOTAL / 1000.0, round(TOTAL_TIME / 60.0))),
    (lambda p, c: p is not None and p["pos"] < CAMERAS[0][0] - 300 <= c["pos"],
     "前方300米有测速拍照，限速60"),
    (crossing(0, 200), "前方200米右转，进入匝道"),
    (entering(1), "沿匝道行驶，靠左汇入北四环中路"),
    (entering(2, 4), "已进入北四环中路，限速80公里，沿当前道路行驶%.1f公里"
     % (SEGMENTS[2]["len"] / 1000.0)),
    (lambda p, c: p is not None and p["pos"] < CAMERAS[2][0] - 500 <= c["pos"],
     "前方500米有测速拍照，限速80"),
    (crossing(2, 300), "前方300米，右前方出口，进入北四环中路辅路"),
    (entering(3), "前方%d米路口左转，进入北辰西路，有闯红灯拍照"
     % round50(SEGMENTS[3]["len"] - 20)),
    (crossing(4, 150), "前方150米右转"),
    (entering(5), "目的地在道路右侧，即将到达"),
]


tbt_lines = 0
broken_done = lowercase_done = False
prev = None
for st in states:
    t = st["t"]
    last = st is states[-1]
    if not recorded(t):
        if t == GAP_FIRST:
            comment("%s-%s logger reconnecting: %d s on 北四环中路 not recorded"
                    % (clock(GAP_FIRST).strftime("%H:%M:%S"),
                       clock(GAP_LAST).strftime("%H:%M:%S"), GAP_LAST - GAP_FIRST + 1))
        prev = st
        continue
    if last:
        comment("%s arrival" % clock(t).strftime("%H:%M:%S"))
        emit(tbt(st, arrived=True))
        tbt_lines += 1
        emit({"Id": 30201, "SoundText": "已到达目的地附近，本次导航结束"})
        break
    if (not broken_done and prev is not None and st["seg"] == 1
            and t >= first_t[1] + 6):
        # a line cut short when the logger's write was interrupted
        full = json.dumps(tbt(st), ensure_ascii=False, separators=(",", ":"))
        emit_raw(full[:full.index('"u32TotalArrivalTime"') + 24], True)
        broken_done = True
    else:
        emit(tbt(st))
    tbt_lines += 1
    for trig, text in PROMPTS:
        if trig(prev, st):
            emit({"Id": 30201, "SoundText": text})
    # positioning streams
    if t % 10 == 0:
        nmea_rmc(clock(t), st["lon"], st["lat"], st["v"], st["head"])
    if t % 10 == 5:
        speed = st["v"] * 3.6 + rng.uniform(-0.4, 0.4) if st["v"] > 0.2 else 0.0
        emit({"Id": 30606, "Speed": round(max(0.0, speed), 1)})
    if t % 30 == 2:
        satellites(shadowed=st["seg"] == 1)
    if t % 30 == 17:
        yaw = 0.0 if prev is None else ((st["head"] - prev["head"] + 180) % 360 - 180)
        dead_reckoning(yaw, 0.0 if prev is None else st["v"] - prev["v"])
    if t % 60 == 40:
        if not lowercase_done:
            # a heartbeat whose key arrived in lower case
            emit_raw('{"id":30900,"HeartBeat":%d}' % (heartbeat_no[0] + 1), True)
            heartbeat_no[0] += 1
            lowercase_done = True
        else:
            heartbeat()
    if t == 90:
        gps_time(clock(t))
    # the occasional map and sound messages
    if t == 6:
        emit({"Id": 30308, "ScaleStatus": 2})
    if t == 21:
        emit({"Id": 30502, "Ret": 0, "SearchType": 2, "Data": [
            place("中国石化加油站(北四环中路)", 116.372108, 39.987795, "P110108-012044",
                  "北京市海淀区北四环中路辅路", "010-62018835", (st["lon"], st["lat"])),
            place("中国石油加油站(北辰西路)", 116.397115, 39.989820, "P110105-012907",
                  "北京市朝阳区北辰西路1号", "", (st["lon"], st["lat"])),
        ]})
    if t == first_t[1] + 3:
        emit({"Id": 30301, "Zoom": 1, "Ret": 1, "Scale": 1})
    if t == first_t[2] + 6:
        emit({"Id": 30202, "MuteState": 1})
    if t == GAP_LAST + 3:
        emit({"Id": 30202, "MuteState": 0})
        emit({"Id": 30204, "CurLevel": 9, "TotalLevel": 15})
    if t == GAP_LAST + 9:
        emit({"Id": 30404, "Ret": 0, "RemainTime": int(round(eta(st["pos"], st["seg"]))),
              "RemainDis": int(round(TOTAL - st["pos"]))})
        emit({"Id": 30308, "ScaleStatus": 3})
    if st["seg"] == 4 and prev["seg"] == 4 and TOTAL - prev["pos"] > 400 >= TOTAL - st["pos"]:
        emit({"Id": 30410, "DestName": DEST_NAME, "Lon": DEST[0], "Lat": DEST[1]})
    prev = st

emit({"Id": 30408, "NaviInfoMessage": 2, "NaviInfo": 0})
emit({"Id": 30401, "Ret": 0})
emit({"Id": 30408, "NaviInfoMessage": 0, "NaviInfo": 0})
END = clock(states[-1]["t"])
nmea_rmc(END + datetime.timedelta(seconds=2), DEST[0], DEST[1], 0.0, 0.0)
blank()

# ---------------------------------------------------------------- parking

comment("%s parking: the car park reports an unpaid fee from an earlier visit"
        % (END + datetime.timedelta(seconds=7)).strftime("%H:%M:%S"))
emit({"Id": 30412, "Scene": 3, "ParkName": DEST_NAME, "Title": "您有一笔停车费待支付",
      "Content": "5月4日在国家体育场P2停车场停车3小时20分钟，应付25.00元，免密支付扣款失败，仍需支付7.50元",
      "PayStatus": 1, "TotalFee": 25.0, "UnPayFee": 7.5,
      "Year": 2024, "Month": 5, "Day": 4, "Hour": 9, "Minute": 41, "Second": 27,
      "StayTime": 200,
      "Button": [{"BtnType": 1, "Text": "立即支付"}, {"BtnType": 0, "Text": "稍后提醒"}]})
heartbeat()
blank()

# ---------------------------------------------------------------- account


def tiny_png():
    """A 4x4 RGBA avatar, built by hand so it needs no imaging library."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    rows = b""
    for y in range(4):
        rows += b"\x00" + b"".join(bytes((40 + 60 * x, 90 + 40 * y, 200, 255)) for x in range(4))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def check_png(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        n, = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        crc, = struct.unpack(">I", data[pos + 8 + n:pos + 12 + n])
        assert crc == zlib.crc32(kind + body) & 0xffffffff
        if kind == b"IHDR":
            assert struct.unpack(">II", body[:8]) == (4, 4)
        if kind == b"IDAT":
            idat += body
        pos += 12 + n
    assert len(zlib.decompress(idat)) == 4 * (1 + 4 * 4)


png = tiny_png()
check_png(png)
image = base64.b64encode(png).decode("ascii")
assert base64.b64decode(image, validate=True) == png

comment("account: the application asks for the account, registers and binds, then logs out")
emit({"Id": 30704})
emit({"Id": 30709})
emit({"Id": 30706, "Name": "陈一鸣", "AutoAccount": "nav_5620731", "BindSuccess": 1,
      "Trigger": 1, "ImageSize": len(image), "Image": image})
emit({"Id": 30707, "Ret": 0, "Account": "nav_5620731"})
emit({"Id": 30708, "AutoAccount": "nav_5620731", "CarAccount": "car_LSV3041276"})
heartbeat()

# ---------------------------------------------------------------- checks

INBOUND = set(range(30000, 31000)) | {31002}
bad = 0
for text, deliberate in lines:
    if text == "" or text.startswith("#"):
        assert not deliberate
        continue
    try:
        pairs = json.loads(text, object_pairs_hook=lambda kv: kv)
        ok = (isinstance(pairs, list) and pairs and isinstance(pairs[0], tuple)
              and pairs[0][0] == "Id" and isinstance(pairs[0][1], int))
        ok = ok and pairs[0][1] in INBOUND
    except ValueError:
        ok = False
    if deliberate:
        bad += 1
    else:
        assert ok, "unexpected bad line: " + text[:80]
assert bad == 4, bad   # non-JSON, array, no "Id", outbound identifier
assert 200 <= tbt_lines <= 240, tbt_lines

data = "".join(text + "\n" for text, _ in lines).encode("utf-8")
assert len(data) < 200 * 1024, len(data)
assert 250 <= len(lines) <= 400, len(lines)
with open(OUT, "wb") as f:
    f.write(data)
print("%s: %d lines, %d bytes, %d turn-by-turn, route %.0f m, drive %d s"
      % (os.path.basename(OUT), len(lines), len(data), tbt_lines, TOTAL, N - 1),
      file=sys.stderr)
