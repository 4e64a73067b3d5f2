#!/usr/bin/env python3
"""Regenerate drive.jsonl and drive.log, two captures of a short drive, and
oddities.jsonl, the texts a capture has now and then that the library drops.

drive.jsonl, a recorded inbound session without times, is what the
navigation application sent to the head unit during a
4.7 km drive in Beijing (Xueyuan Rd, North 4th Ring Rd, to a car park by the
National Stadium): start-up, search, destination, guidance with positioning
data, arrival, a parking notice and account messages. Every line of it is
delivered; the malformed and unroutable texts a real capture has now and then
are in oddities.jsonl, one of each with the drop it gives.

The car is simulated second by second so that the guidance numbers agree with
each other. About 100 s of the ring-road stretch are missing from the
capture (marked by a comment), so that the turn-by-turn stream stays near two
hundred lines; the numbers on either side of the gap still agree. The output
is deterministic (fixed seed): running the script again
rewrites the same bytes. It checks every line before writing the file.

drive.log is the same drive as the head unit recorded it, both directions
with their times: about eight minutes from start-up to engine off, at the
rates a real link has (guidance, speed and positioning once a second,
satellites every two seconds), the head unit's requests and reports as its
builders write them, and each answer shortly after its request. Its out
texts come from the tool (`aprotocol build`), so they are exactly what the
library makes; the script needs the built tool for it.

    python3 examples/make_drive.py [--tool PATH] [--out DIR]

PATH defaults to build/tool/aprotocol beside the script's directory,
DIR to examples/. APROTOCOL_TOOL_EMULATOR, when set, is put in front of the
tool (a cross build's emulator).
"""

import argparse
import base64
import calendar
import datetime
import json
import math
import os
import random
import shlex
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
_args = argparse.ArgumentParser(description="Regenerate drive.jsonl, drive.log and oddities.jsonl.")
_args.add_argument("--tool", default=os.path.join(HERE, "..", "build", "host", "tool", "aprotocol"),
                   help="the built aprotocol tool, for the head unit's texts")
_args.add_argument("--out", default=HERE, help="directory the captures are written to")
ARGS = _args.parse_args()
OUT = os.path.join(ARGS.out, "drive.jsonl")
OUT_TIMED = os.path.join(ARGS.out, "drive.log")
rng = random.Random(20240518)

# Local time (UTC+8) of the first recorded line.
T_START = datetime.datetime(2024, 5, 18, 14, 29, 48)

# ---------------------------------------------------------------- output

lines = []


def emit(obj):
    lines.append(json.dumps(obj, ensure_ascii=False, separators=(",", ":")))


def emit_raw(text):
    lines.append(text)


def comment(text):
    lines.append("# " + text)


def blank():
    lines.append("")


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


def satellite_report(shadowed=False):
    data = []
    for typ, num, base in SATS:
        cno = base + rng.randint(-3, 2) - (9 if shadowed else 0)
        if cno < 22:
            continue
        data.append(dict(Type=typ, Number=num, CNo=cno))
    while len(data) > 14:
        data.pop(rng.randrange(len(data)))
    assert 8 <= len(data) <= 14
    return {"Id": 30603, "Ret": 0,
            "38dbCnt": sum(1 for d in data if d["CNo"] >= 38),
            "40dbCnt": sum(1 for d in data if d["CNo"] >= 40),
            "Data": data}


def satellites(shadowed=False):
    emit(satellite_report(shadowed))


def dead_reckoning_report(yaw_rate, accel):
    return {"Id": 30604, "Ret": 0,
            "GroyRoll": round(rng.uniform(-0.35, 0.35), 6),
            "GroyPitch": round(rng.uniform(-0.25, 0.25), 6),
            "GroyYaw": round(yaw_rate + rng.uniform(-0.08, 0.08), 6),
            "AcceRoll": round(rng.uniform(-0.12, 0.12) + yaw_rate * 0.05, 4),
            "AccePitch": round(accel + rng.uniform(-0.05, 0.05), 4),
            "AcceYaw": round(9.806 + rng.uniform(-0.04, 0.04), 4),
            "InstallRoll": 0.42, "InstallPitch": -1.37, "InstallYaw": 0.85}


def dead_reckoning(yaw_rate, accel):
    emit(dead_reckoning_report(yaw_rate, accel))


def ddmm(deg, width):
    d = int(deg)
    return "%0*d%07.4f" % (width, d, (deg - d) * 60.0)


def nmea(body):
    """A sentence: "$", the body, "*" and its checksum."""
    cs = 0
    for ch in body:
        cs ^= ord(ch)
    return "$%s*%02X" % (body, cs)


def nmea_rmc(when_local, lon, lat, v, head):
    utc = when_local - datetime.timedelta(hours=8)
    lat += rng.uniform(-1.2, 1.2) / 110574.0
    lon += rng.uniform(-1.2, 1.2) / 85300.0
    body = "GPRMC,%s.00,A,%s,N,%s,E,%.2f,%.1f,%s,,,A" % (
        utc.strftime("%H%M%S"), ddmm(lat, 2), ddmm(lon, 3), v * 1.943844,
        head if v > 0.5 else 0.0, utc.strftime("%d%m%y"))
    emit({"Id": 30600, "Ret": 0, "NmeaData": nmea(body)})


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
FAVOURITES = {"Id": 30307, "Ret": 0, "FunctionId": 1, "Data": [
    place("家", 116.349712, 40.006883, "H0100-000381", "北京市海淀区清华东路17号院", "", START),
    place("公司", 116.310544, 39.984207, "H0100-000382",
          "北京市海淀区中关村大街27号中关村大厦", "010-82570011", START)]}
emit(FAVOURITES)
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
SEARCH_TEXT = text.replace(SLASH_TEL, SLASH_TEL.replace("/", "\\/"))
emit_raw(SEARCH_TEXT)
gps_time(T_START + datetime.timedelta(seconds=52))
PARKING = {"Id": 30501, "Ret": 0, "Data": [
    place(DEST_NAME, DEST[0], DEST[1], "P110105-004317",
          "北京市朝阳区国家体育场北路", "010-84373008", DEST),
    place("国家体育场P3停车场", 116.401215, 39.994310, "P110105-004318",
          "北京市朝阳区北辰东路", "", DEST),
    place("奥林匹克公园公共停车场(南区)", 116.393102, 39.996870, "P110105-005541",
          "北京市朝阳区北辰西路与科荟南路交叉口", "010-84985566", DEST),
]}
emit(PARKING)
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


def fuel_stations(st):
    """The filling stations along the route, as seen from the car at st."""
    here = (st["lon"], st["lat"])
    return {"Id": 30502, "Ret": 0, "SearchType": 2, "Data": [
        place("中国石化加油站(北四环中路)", 116.372108, 39.987795, "P110108-012044",
              "北京市海淀区北四环中路辅路", "010-62018835", here),
        place("中国石油加油站(北辰西路)", 116.397115, 39.989820, "P110105-012907",
              "北京市朝阳区北辰西路1号", "", here),
    ]}


tbt_lines = 0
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
        heartbeat()
    if t == 90:
        gps_time(clock(t))
    # the occasional map and sound messages
    if t == 6:
        emit({"Id": 30308, "ScaleStatus": 2})
    if t == 21:
        emit(fuel_stations(st))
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
emit({"Id": 30408, "NaviInfoMessage": 0, "NaviInfo": 0})
END = clock(states[-1]["t"])
nmea_rmc(END + datetime.timedelta(seconds=2), DEST[0], DEST[1], 0.0, 0.0)
blank()

# ---------------------------------------------------------------- parking

comment("%s parking: the car park reports an unpaid fee from an earlier visit"
        % (END + datetime.timedelta(seconds=7)).strftime("%H:%M:%S"))
PARK_PAY = {"Id": 30412, "Scene": 3, "ParkName": DEST_NAME, "Title": "您有一笔停车费待支付",
            "Content": "5月4日在国家体育场P2停车场停车3小时20分钟，应付25.00元，免密支付扣款失败，仍需支付7.50元",
            "PayStatus": 1, "TotalFee": 25.0, "UnPayFee": 7.5,
            "Year": 2024, "Month": 5, "Day": 4, "Hour": 9, "Minute": 41, "Second": 27,
            "StayTime": 200,
            "Button": [{"BtnType": 1, "Text": "立即支付"}, {"BtnType": 0, "Text": "稍后提醒"}]}
emit(PARK_PAY)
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
ACCOUNT_INFO = {"Id": 30706, "Name": "陈一鸣", "AutoAccount": "nav_5620731", "BindSuccess": 1,
                "Trigger": 1, "ImageSize": len(image), "Image": image}
emit(ACCOUNT_INFO)
emit({"Id": 30707, "Ret": 0, "Account": "nav_5620731"})
emit({"Id": 30708, "AutoAccount": "nav_5620731", "CarAccount": "car_LSV3041276"})
heartbeat()

# ---------------------------------------------------------------- checks

INBOUND = set(range(30000, 31000)) | {31002}


def first_id(text):
    """The text's leading "Id" when it is an object that starts with one, else None."""
    try:
        pairs = json.loads(text, object_pairs_hook=lambda kv: kv)
    except ValueError:
        return None
    ok = (isinstance(pairs, list) and pairs and isinstance(pairs[0], tuple)
          and pairs[0][0] == "Id" and isinstance(pairs[0][1], int))
    return pairs[0][1] if ok else None


for text in lines:
    if text == "" or text.startswith("#"):
        continue
    assert first_id(text) in INBOUND, "unexpected bad line: " + text[:80]
assert 200 <= tbt_lines <= 240, tbt_lines

data = "".join(text + "\n" for text in lines).encode("utf-8")
assert len(data) < 200 * 1024, len(data)
assert 250 <= len(lines) <= 400, len(lines)
with open(OUT, "wb") as f:
    f.write(data)
print("%s: %d lines, %d bytes, %d turn-by-turn, route %.0f m, drive %d s"
      % (os.path.basename(OUT), len(lines), len(data), tbt_lines, TOTAL, N - 1),
      file=sys.stderr)

# ================================================================ oddities.jsonl
#
# The texts a real capture has now and then and the library drops, one of
# each, apart from the drive so that the drive decodes without a drop. Each
# follows a comment that says what it is and the drop decode reports for it.

cut_at = next(st for st in states if st["seg"] == 1 and st["t"] >= first_t[1] + 6)
full = json.dumps(tbt(cut_at), ensure_ascii=False, separators=(",", ":"))
ODDITIES = [
    ("the head unit's own UUID notice, looped back into the capture: an outbound identifier",
     "no handler for the identifier 40000 (an outbound identifier)",
     '{"Id":40000,"UUID":"5f2c9a7e-3b1d-4e8a-9c6f-0d4b7a21e8c3"}'),
    ("a heartbeat wrapped in an array",
     "not a JSON object but an array",
     '[{"Id":30900,"HeartBeat":2}]'),
    ("a heartbeat whose key arrived in lower case",
     'no "Id" member',
     '{"id":30900,"HeartBeat":3}'),
    ("a turn-by-turn text cut short where the logger's write was interrupted",
     "not JSON (json-c: unexpected end of data)",
     full[:full.index('"u32TotalArrivalTime"') + 24]),
    ("an identifier in the application's range that the library routes to no handler",
     "no handler for the identifier 30401",
     '{"Id":30401,"Ret":0}'),
]
odd = ["# Texts the library drops, one of each kind: what `aprotocol decode` says about",
       "# bad input. The example drive (drive.jsonl, drive.log) has none of them.",
       "# Written by make_drive.py; each text follows a comment naming its drop.",
       "#   aprotocol decode examples/oddities.jsonl"]
for what, drop, text in ODDITIES:
    odd += ["", "# %s" % what, "# dropped: %s" % drop, text]
    assert first_id(text) not in INBOUND or drop.startswith("no handler"), text[:80]
with open(os.path.join(ARGS.out, "oddities.jsonl"), "wb") as f:
    f.write("".join(line + "\n" for line in odd).encode("utf-8"))

# ================================================================ drive.log
#
# The same drive as the head unit recorded it, both directions with their
# times. It draws on its own random stream, so drive.jsonl stays as it is.

rng = random.Random(20240519)

T0 = calendar.timegm((T_START - datetime.timedelta(hours=8)).timetuple())  # Unix time
DEST_SET = 77                               # seconds after T0: the destination is set
GUIDE_AT = 96                               # the car sets off (drive second 0)
ARRIVE = GUIDE_AT + states[-1]["t"]
STREAMS_END = ARRIVE + 40                   # the head unit closes the positioning streams
END = ARRIVE + 56                           # engine off

TOOL = shlex.split(os.environ.get("APROTOCOL_TOOL_EMULATOR", "")) + [ARGS.tool]
if not os.access(ARGS.tool, os.X_OK):
    sys.exit("make_drive.py: %s is not the built tool; build it (cmake --build build) "
             "or name it with --tool" % ARGS.tool)

records = []     # [microseconds after T0, "in" / "out" / "#", text]


def dumps(obj):
    return json.dumps(obj, ensure_ascii=False, separators=(",", ":"))


def record(sec, direction, text):
    records.append([int(round(sec * 1e6)), direction, text])


def got(sec, obj):
    """A text the application sent at sec."""
    record(sec, "in", obj if isinstance(obj, str) else dumps(obj))


_built = {}


def build(name, *args):
    """The text the library's builder makes, by the tool that links it."""
    argv = [a if isinstance(a, str) else dumps(a) if isinstance(a, dict) else str(a) for a in args]
    key = (name,) + tuple(argv)
    if key not in _built:
        run = subprocess.run(TOOL + ["build", name] + argv, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        if run.returncode != 0:
            sys.exit("make_drive.py: aprotocol build %s failed: %s"
                     % (" ".join(key), run.stderr.decode("utf-8", "replace").strip()))
        _built[key] = run.stdout.decode("utf-8").rstrip("\n")
    return _built[key]


def sent(sec, name, *args):
    """A text the head unit built and sent at sec."""
    record(sec, "out", build(name, *args))


def note(sec, text):
    record(sec, "#", "# %s %s" % (local(sec).strftime("%H:%M:%S"), text))


def local(sec):
    return T_START + datetime.timedelta(seconds=sec)


def state_at(sec):
    """The car at a whole second after T0: parked, driving, then parked again."""
    return states[max(0, min(sec - GUIDE_AT, len(states) - 1))]


def nmea_pair(sec, st, fix, used):
    """The GGA and RMC sentences of one second."""
    utc = local(sec) - datetime.timedelta(hours=8)
    hms = utc.strftime("%H%M%S") + ".00"
    if not fix:
        return [nmea("GPGGA,%s,,,,,0,00,99.99,,,,,," % hms),
                nmea("GPRMC,%s,V,,,,,,,%s,,,N" % (hms, utc.strftime("%d%m%y")))]
    lat = st["lat"] + rng.uniform(-1.2, 1.2) / 110574.0
    lon = st["lon"] + rng.uniform(-1.2, 1.2) / 85300.0
    v = st["v"]
    return [nmea("GPGGA,%s,%s,N,%s,E,1,%02d,%.1f,%.1f,M,-8.6,M,," % (
                hms, ddmm(lat, 2), ddmm(lon, 3), used, rng.uniform(0.7, 1.3),
                52.0 + rng.uniform(-1.5, 1.5))),
            nmea("GPRMC,%s,A,%s,N,%s,E,%.2f,%.1f,%s,,,A" % (
                hms, ddmm(lat, 2), ddmm(lon, 3), v * 1.943844,
                st["head"] if v > 0.5 else 0.0, utc.strftime("%d%m%y")))]


UUID = "5f2c9a7e-3b1d-4e8a-9c6f-0d4b7a21e8c3"
VERSION = {"Id": 31002, "SoftVer": "NV3.8.2.240426_r1107",
           "DataVer": "24.04.17.0930\n全国基础数据 2024Q2 (增量 0417)", "Channel": "HU-C0312"}
CAR_ACCOUNT = {"strSerKey": "hu-c0312-7f3a", "strCompany": "HU-C0312",
               "strSourceToken": "tk_8d41c07be2a95f36", "strAutoAccount": "nav_5620731",
               "strCarAccount": "car_LSV3041276", "bIsLogin": 1}

# ---------------------------------------------------------------- start-up

note(0.0, "start-up, recorded by the head unit: in is what the application sent, "
          "out what the head unit sent")
got(0.412, {"Id": 30000})
sent(0.419, "UUIDNotify", UUID)
got(0.430, {"Id": 30101})
sent(0.437, "SysTimeNotify", T0)
got(0.468, VERSION)
sent(0.951, "IllumiStatusNotify", 0)
sent(1.020, "CellularNetStatusNotify", 1, 4, 3)
sent(1.050, "NaviForeBackSwithReq", 1)
got(1.102, {"Id": 30700, "Status": 1, "Ret": 0})
got(1.310, {"Id": 30702, "WifiOpenReq": 1})
sent(1.352, "WifiStatusNotify", 1, 3, "CYM-Hotspot")
got(1.604, {"Id": 30203})
sent(1.611, "VolumValueNotify", 9, 15)
sent(2.000, "NmeaReq", 1)
sent(2.004, "SatlliteInfoReq", 1)
sent(2.008, "DrInfoReq", 1)
sent(2.012, "SpeedReq")
sent(2.050, "GpsTimeReq")
got(2.093, {"Id": 30100, "GpsValid": 0, "Year": 2024, "Month": 5, "Day": 18,
            "Hour": 14, "Minute": 29, "Second": 50})
sent(5.200, "GetCppReq", 1)
got(5.497, {"Id": 30300, "Ret": 0, "Lon": int(round(START[0] * 1e6)), "Lat": int(round(START[1] * 1e6)),
            "PoiName": "学院路北口", "Addr": "北京市海淀区学院路", "Tel": "",
            "Province": "北京市", "City": "北京市", "District": "海淀区"})
got(5.521, {"Id": 30309, "CurCityName": "北京市"})
got(5.602, {"Id": 30308, "ScaleStatus": 3})

note(8.0, "account: the application asks for it; the head unit reports the car's "
          "account and binds the driver's")
got(8.013, {"Id": 30704})
sent(8.040, "CarAccoutNotify", CAR_ACCOUNT)
sent(8.512, "BindAccountReq", {
    "strSerKey": "hu-c0312-7f3a", "strCompany": "HU-C0312", "strUsrId": "u_90317264",
    "strName": "陈一鸣", "strHeadAddr": "", "n16Year": 2024, "u8Month": 5, "u8Day": 18,
    "u8Hour": 14, "u8Minute": 29, "u8Second": 56, "strPhoneNum": "138****6215",
    "strBindedAccountId": "nav_5620731"})
got(9.288, {"Id": 30709})
got(9.917, ACCOUNT_INFO)

FIX_AT = 14                                 # the receiver's first fix
note(FIX_AT, "first fix")
sent(FIX_AT + 0.40, "GpsValidTimeReq")
got(FIX_AT + 0.45, {"Id": 30605, "Time": T0 + FIX_AT})
sent(FIX_AT + 0.60, "GpsTimeReq")
got(FIX_AT + 0.64, {"Id": 30100, "GpsValid": 1, "Year": 2024, "Month": 5, "Day": 18,
                    "Hour": 14, "Minute": 30, "Second": 2})

# ---------------------------------------------------------------- search and destination

note(20.0, "search: favourites, keyword \"国家体育场\", parking around it")
sent(20.310, "FavoriteReq", 1)
got(20.702, FAVOURITES)
sent(31.000, "KeyWordSearchReq", {"f32Lon": START[0], "f32Lat": START[1], "n32ResultCnt": 10,
                                  "szKeyWord": "国家体育场", "szSearchCity": "北京市"})
got(31.742, SEARCH_TEXT)
sent(52.000, "AroundSearchReq", {"f32CarLon": START[0], "f32CarLat": START[1],
                                 "f32SearchCenterLon": DEST[0], "f32SearchCenterLat": DEST[1],
                                 "n32Range": 1000, "n32SortType": 0, "n32ResultCnt": 5,
                                 "szPoiName": "停车场", "szSearchCity": "北京市"})
got(52.611, PARKING)
sent(70.000, "RoutePreferSet", 2)
got(70.093, {"Id": 30414, "Ret": 0, "Err": 0})
note(DEST_SET, "destination %s; guidance starts" % DEST_NAME)
sent(DEST_SET, "DestSetReq", {"Name": DEST_NAME, "Lon": DEST[0], "Lat": DEST[1],
                              "ShowLon": 116.399512, "ShowLat": 39.992215, "Policy": 2,
                              "PoiId": "P110105-004317", "Addr": "北京市朝阳区国家体育场北路",
                              "PoiType": 3})
got(DEST_SET + 0.884, {"Id": 30400, "Ret": 1})
got(DEST_SET + 1.201, {"Id": 30408, "NaviInfoMessage": 1, "NaviInfo": 0})

# ---------------------------------------------------------------- the drive

note(GUIDE_AT, "the car sets off: %.1f km, about %d min"
     % (TOTAL / 1000.0, round(TOTAL_TIME / 60.0)))
fore_back_done = steady_done = False
beat = 0
prev = None
for sec in range(3, END + 1):
    st = state_at(sec)
    t = sec - GUIDE_AT
    driving = 0 <= t <= states[-1]["t"]
    # once a second, each stream a little after the last
    if sec < STREAMS_END:
        used = 12 if st["seg"] != 1 else 8
        for k, sentence in enumerate(nmea_pair(sec, st, sec >= FIX_AT, used)):
            got(sec + 0.031 + 0.016 * k + rng.uniform(0, 0.004),
                {"Id": 30600, "Ret": 0, "NmeaData": sentence})
        kmh = st["v"] * 3.6
        got(sec + 0.208 + rng.uniform(0, 0.01),
            {"Id": 30606, "Speed": round(max(0.0, kmh + rng.uniform(-0.4, 0.4)), 1) if kmh > 0.5 else 0.0})
        # the car's own wheel speed, read a little lower than the satellites'
        sent(sec + 0.500 + rng.uniform(0, 0.003), "SpeedNotify",
             "%.1f" % (kmh * 0.985 if kmh > 0.5 else 0.0), T0 + sec)
        if sec % 2 == 0:
            got(sec + 0.362 + rng.uniform(0, 0.01), satellite_report(shadowed=st["seg"] == 1 and driving))
        if sec % 5 == 3:
            yaw = 0.0 if prev is None else ((st["head"] - prev["head"] + 180) % 360 - 180)
            got(sec + 0.617, dead_reckoning_report(yaw, 0.0 if prev is None else st["v"] - prev["v"]))
    if sec % 5 == 2:
        beat += 1
        got(sec + 0.801, {"Id": 30900, "HeartBeat": beat})
    # guidance: standing at the start, then driving
    if DEST_SET + 2 <= sec < GUIDE_AT:
        got(sec + 0.118, tbt(states[0]))
    if driving:
        arrived = st is states[-1]
        if arrived:
            note(sec, "arrival")
        text = dumps(tbt(st, arrived=arrived))
        if not steady_done and st["seg"] == 1 and t >= first_t[1] + 6:
            # one text on time to the millisecond: it draws nothing from the
            # random stream, so every time after it stays where it was
            got(sec + 0.118, text)
            steady_done = True
        else:
            got(sec + 0.118 + rng.uniform(0, 0.02), text)
        for trig, words in PROMPTS:
            if trig(prev if t > 0 else None, st):
                got(sec + 0.140, {"Id": 30201, "SoundText": words})
        if arrived:
            got(sec + 0.141, {"Id": 30201, "SoundText": "已到达目的地附近，本次导航结束"})
            got(sec + 1.130, {"Id": 30408, "NaviInfoMessage": 2, "NaviInfo": 0})
            got(sec + 3.402, {"Id": 30408, "NaviInfoMessage": 0, "NaviInfo": 0})
        if t == 6:
            got(sec + 0.450, {"Id": 30308, "ScaleStatus": 2})
        if t == 21:
            sent(sec + 0.700, "RouteSearchReq", {"n32SearchType": 2, "f32Lon": round(st["lon"], 6),
                                                 "f32Lat": round(st["lat"], 6), "n32ResultCnt": 5})
            got(sec + 1.571, fuel_stations(st))
        if t == first_t[1] + 3:
            sent(sec + 0.300, "ZoomMapReq", 1)
            got(sec + 0.389, {"Id": 30301, "Zoom": 1, "Ret": 1, "Scale": 1})
        if t == first_t[2] + 12:
            note(sec, "the driver opens the media screen; navigation goes to the back")
            sent(sec + 0.250, "NaviForeBackSwithReq", 0)
            got(sec + 0.402, {"Id": 30700, "Status": 0, "Ret": 0})
        if t == first_t[2] + 20:
            sent(sec + 0.700, "MuteStateReq")
            got(sec + 0.736, {"Id": 30202, "MuteState": 0})
            got(sec + 0.912, {"Id": 30204, "CurLevel": 9, "TotalLevel": 15})
        if t == 150:
            sent(sec + 0.600, "GuideRemainReq")
            got(sec + 0.671, {"Id": 30404, "Ret": 0, "RemainTime": int(round(eta(st["pos"], st["seg"]))),
                              "RemainDis": int(round(TOTAL - st["pos"]))})
        if t == 200:
            sent(sec + 0.600, "NaviRunStatusReq")
            got(sec + 0.655, {"Id": 30408, "NaviInfoMessage": 1, "NaviInfo": 0})
        if not fore_back_done and st["seg"] == 2 and seg_remaining(st) < 700:
            note(sec, "the exit is near: the application asks to come to the front")
            got(sec + 0.180, {"Id": 30701, "ForeGroundReq": 1})
            sent(sec + 0.260, "NaviForeBackSwithReq", 1)
            got(sec + 0.414, {"Id": 30700, "Status": 1, "Ret": 0})
            fore_back_done = True
        if (prev is not None and st["seg"] == 4 and prev["seg"] == 4
                and TOTAL - prev["pos"] > 400 >= TOTAL - st["pos"]):
            got(sec + 0.160, {"Id": 30410, "DestName": DEST_NAME, "Lon": DEST[0], "Lat": DEST[1]})
    prev = st
    if sec == ARRIVE + 7:
        note(sec, "parking: the car park reports an unpaid fee from an earlier visit")
        got(sec + 0.520, PARK_PAY)
    if sec == STREAMS_END:
        note(sec, "the head unit closes the positioning streams")
        sent(sec + 0.100, "NmeaReq", 0)
        sent(sec + 0.104, "SatlliteInfoReq", 0)
        sent(sec + 0.108, "DrInfoReq", 0)
    if sec == ARRIVE + 46:
        note(sec, "the driver logs out before leaving the car")
        got(sec + 0.230, {"Id": 30707, "Ret": 0, "Account": "nav_5620731"})
        sent(sec + 0.300, "CarAccoutNotify", dict(CAR_ACCOUNT, bIsLogin=0))
    if sec == ARRIVE + 52:
        sent(sec + 0.100, "NaviForeBackSwithReq", 0)
        got(sec + 0.263, {"Id": 30700, "Status": 0, "Ret": 0})
note(END + 1, "engine off")

# ---------------------------------------------------------------- checks and writing

records.sort(key=lambda r: r[0])    # stable: a note stays before what it is about
INBOUND_TIMED = INBOUND
kinds = {"in": 0, "out": 0}
ids = set()
last = -1
for us, direction, text in records:
    if direction == "#":
        continue
    assert us > last, "two records at the same microsecond: " + text[:60]
    last = us
    kinds[direction] += 1
    assert "\n" not in text and "\r" not in text
    ident = first_id(text)
    assert ident is not None, "unexpected bad record: " + text[:80]
    assert (ident in INBOUND_TIMED) == (direction == "in"), text[:80]
    ids.add(ident)
assert (END - 0) >= 5 * 60, END
for needed in (30409, 30606, 30600, 30603, 30900, 30500, 30400, 30408, 30700, 30701, 30706,
               31002, 30000, 40000, 40106, 40400, 40500, 40700, 40704):
    assert needed in ids, needed

timed = "".join(
    (text if direction == "#" else "(%d.%06d) %s %s" % (T0 + us // 1000000, us % 1000000, direction, text))
    + "\n" for us, direction, text in records).encode("utf-8")
assert len(timed) < 1024 * 1024, len(timed)
with open(OUT_TIMED, "wb") as f:
    f.write(timed)
print("%s: %d in, %d out, %d bytes, %d s" % (os.path.basename(OUT_TIMED), kinds["in"], kinds["out"],
                                             len(timed), END + 1), file=sys.stderr)
