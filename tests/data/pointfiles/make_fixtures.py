#!/usr/bin/env python3
"""Writes the small point-file fixtures of this folder from the record
offsets, independently of the program's own writer. Run from this folder."""
import struct

def date(days):  # day count from 1899-12-30
    return struct.pack('<d', days)

D = 39217.0              # 15 May 2007
def t(h, m, s): return (h * 3600 + m * 60 + s) / 86400.0

def prefix(major, minor, rev, datadate, marker=b'XX'):
    return struct.pack('<hhh', major, minor, rev) + date(datadate) + marker

def header(text):
    b = text.encode('latin-1')
    h = bytearray(256)
    h[:len(b)] = b
    h[78:80] = b'\x01\x02'
    h[144:146] = b'\x03\x04'
    h[200] = 0xE9
    return bytes(h)

def gps2(run, q, speed, heading, dt, lat, lon, sats, hdop, node, delay, dirc):
    r = struct.pack('<hhffdddhfhhh', run, q, speed, heading, dt, lat, lon, sats, hdop, node, delay, dirc)
    assert len(r) == 48
    return r

def gps1(run, q, speed, dt, lat, lon, sats, hdop, node):
    r = struct.pack('<hhfdddhfhh', run, q, speed, dt, lat, lon, sats, hdop, node, 0) + b'\xAA' * 6
    assert len(r) == 48
    return r

def obd2(run, speed, dt, node, delay, dirc):
    r = struct.pack('<hfdhhh', run, speed, dt, node, delay, dirc) + bytes(28)
    assert len(r) == 48
    return r

def gpsobd(run, q, gs, os_, tm, lat, lon, sats, hdop, node):
    r = struct.pack('<hhffdddhfh', run, q, gs, os_, tm, lat, lon, sats, hdop, node) + bytes(4)
    assert len(r) == 48
    return r

# GPS, version 2, in the form the program writes (".gd2").
with open('written.gd2', 'wb') as f:
    f.write(prefix(2, 0, 0, D) + header('Sextan 3.2 GPS log'))
    f.write(gps2(1, 2, 31.2, 0.6, D + t(7, 41, 12), 45.5192933, -122.6416267, 8, 0.9, 1, -1, 2))
    f.write(gps2(1, 2, -1.0, -1.0, D + t(7, 41, 13), -1.0, -1.0, 8, 0.9, 1, 3, 2))
    f.write(gps2(2, 1, 27.4, 90.2, D + t(7, 44, 3), 45.5199733, -122.6423383, 9, 0.8, 2, -1, 0))

# GPS, version 1 (NMEA coordinates), as an old logger wrote it (".gdf").
with open('version1.gdf', 'wb') as f:
    f.write(prefix(1, 5, 3, D, b'AB') + header('Sextan 1.0'))
    f.write(gps1(1, 2, 31.2, D + t(7, 41, 12), 4530.1234, 12230.1234, 8, 0.9, 1))
    f.write(gps1(1, 2, 30.6, D + t(7, 41, 13), -1.0, -1.0, 7, 1.1, 2))
    f.write(bytes(48))          # Run 0: the data ends here
    f.write(gps1(9, 9, 9.0, D, 4530.0, 8530.0, 9, 9.0, 9))

# OBD-II, version 2, in written form (".odf").
with open('written.odf', 'wb') as f:
    f.write(prefix(2, 0, 0, D) + header('Torvek OBD-II'))
    f.write(obd2(1, 32.3, D + t(8, 12, 5), 1, -1, 3))
    f.write(obd2(1, 0.0, D + t(8, 12, 14), 1, 1, 3))
    f.write(obd2(2, -1.0, D + t(8, 15, 31), 2, -1, 0))

# GPS+OBD-II (".ddf"): times of day alone, longitudes kept as stored.
with open('written.ddf', 'wb') as f:
    f.write(prefix(3, 2, 1, D) + header('Combined logger'))
    f.write(gpsobd(1, 2, 31.0, 30.5, t(9, 0, 0), 45.5, 122.5, 8, 0.9, 1))
    f.write(gpsobd(1, 2, 29.0, 28.5, t(9, 0, 1), 45.5001, 122.5001, 8, 0.9, 2))
