#!/usr/bin/env python3
"""Writes processor_golden_blocks.inc: short stereo and mono blocks with their
expected output bits and final states, computed here from the arithmetic
alone, independently of the C++ code under test.

Python floats are IEEE doubles with round-to-nearest and no fused operations;
struct rounds to float; math.pow is the C library's pow (so the values hold
for the C library this runs on: x86-64 glibc). The mono dither's 80-bit steps
are done exactly with fractions and rounded to a 64-bit significand.

Run from anywhere: python3 tests/core/golden_blocks.py
"""

import math
import os
import struct
from fractions import Fraction

M32 = 0xFFFFFFFF


def f32(x):
    """x rounded to the nearest float (ties to even), as a Python double."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


def float_bits(x):
    return struct.unpack('<I', struct.pack('<f', x))[0]


def double_bits(x):
    return struct.unpack('<Q', struct.pack('<d', x))[0]


def float_from_bits(u):
    return struct.unpack('<f', struct.pack('<I', u))[0]


def fmin(x, y):
    if math.isnan(x):
        return y
    if math.isnan(y):
        return x
    return min(x, y)


def fmax(x, y):
    if math.isnan(x):
        return y
    if math.isnan(y):
        return x
    return max(x, y)


def coefficients(rate, a, b, c, d):
    k = {}
    os_ = rate * 2.2675736961451248e-05
    k['threshold'] = math.pow(a + 0.6180339887498949, 2.0) * 1.618033988749895
    k['thresholdRoot'] = math.sqrt(k['threshold'])
    time_divisor = 2.0 / math.pow(os_, 0.5 - (os_ - 1.0) * 0.0375)
    attack = fmax(math.pow((1.0 - b) * 0.4, 4.0) / os_, 1e-4) / time_divisor
    length = int(1.0 / attack) if attack > 1e-6 else 999999
    k['windowLength'] = length
    k['windowStep'] = 0.99999999 / length
    k['windowLimit'] = 1.0 - (length / (length + 1.0)) * k['windowStep']
    k['releaseSpeed'] = fmax(math.pow((1.0 - c) * 0.4, 4.0) / os_, 1e-5) / time_divisor
    k['dryAmount'] = math.pow(1.0 - abs(d - 0.5) * 2.0, 1.618033988749895)
    k['wetMode'] = d > 0.499999
    k['bypassed'] = k['threshold'] > 4.236
    return k


def step(s):
    s ^= (s << 13) & M32
    s ^= s >> 17
    s ^= (s << 5) & M32
    return s


def guard(x, s):
    return s * 1.18e-17 if abs(x) < 1.18e-23 else x


def frexp_exponent_of_float(y):
    f = f32(y)
    if f == 0.0 or math.isinf(f) or math.isnan(f):
        return 0
    return math.frexp(f)[1]


def dither_double(y, s):
    e = frexp_exponent_of_float(y)
    t = (s - 2147483647.0) * 3.553e-44
    t = t * 2.0 ** (e + 62)  # exact
    return y + t


def round_significand(x, bits):
    """x (a Fraction) rounded to the nearest value with a bits-bit significand, ties to even."""
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    m = abs(x)
    k = m.numerator.bit_length() - m.denominator.bit_length()
    while Fraction(2) ** k > m:
        k -= 1
    while Fraction(2) ** (k + 1) <= m:
        k += 1
    unit = Fraction(2) ** (k - bits + 1)
    q = m / unit
    n = q.numerator // q.denominator
    rest = q - n
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and n % 2 == 1):
        n += 1
    return sign * n * unit


EXTENDED_CONSTANT = round_significand(Fraction('3.553e-44'), 64)


def dither_extended(y, s):
    e = frexp_exponent_of_float(y)
    base = s - 2147483647.0  # exact in double
    t = round_significand(Fraction(base) * EXTENDED_CONSTANT, 64)
    t = t * Fraction(2) ** (e + 62)  # exact
    total = round_significand(Fraction(y) + t, 64)
    return float(total)  # correctly rounded to double


def update_gain(g, peak, k):
    ceiling = (k['thresholdRoot'] * g['gain']) * 0.6180339887498949
    g['envelope'] = fmax(g['envelope'] - k['releaseSpeed'], fmin(peak, ceiling))
    g['windowSum'] = g['envelope'] * k['windowStep'] + g['windowSum']
    g['windowPos'] = k['windowStep'] + g['windowPos']
    if g['windowPos'] > k['windowLimit']:
        g['pointOld'] = g['pointMid']
        g['pointMid'] = g['pointNew']
        g['pointNew'] = g['windowSum']
        g['windowPos'] = 0.0
        g['windowSum'] = 0.0
    t = g['windowPos']
    u = 1.0 - t
    curve = (u * g['pointOld']) * u + g['pointMid'] + ((g['pointMid'] + g['pointMid']) * u) * t + (t * g['pointNew']) * t
    g['gain'] = 1.0 - fmin(curve, 0.9999)
    return g['gain']


def scale(x, k, gain):
    return x * (gain / k['threshold']) if k['wetMode'] else x / k['threshold']


def shape(scaled, dry, gain, k):
    wet = 1.0 - k['dryAmount']
    if k['wetMode']:
        drive = ((wet * scaled) * gain) * k['threshold']
    else:
        drive = ((scaled / (k['threshold'] + 0.1)) * wet) / gain
    x = fmax(fmin(drive, 2.305929007734908), -2.305929007734908)
    x2 = x * x
    x3 = x2 * x
    x5 = x3 * x2
    x7 = x5 * x2
    x9 = x7 * x2
    x11 = x9 * x2
    shaped = ((((x - x3 / 6.0) + x5 / 69.0) - x7 / 2530.08) + x9 / 224985.6) - x11 / 9979200.0
    return shaped + (1.0 - wet * gain) * (dry * k['dryAmount'])


FIELDS = ['pointNew', 'pointMid', 'pointOld', 'windowSum', 'windowPos', 'envelope', 'gain']


def stereo(case):
    k = coefficients(case['rate'], *case['controls'])
    g = dict(zip(FIELDS, case['gain']))
    nl, nr = case['noise']
    outs_l, outs_r = [], []
    for xl, xr in zip(case['left'], case['right']):
        dl, dr = guard(xl, nl), guard(xr, nr)
        ol, orr = dl, dr
        if not k['bypassed']:
            sl, sr = scale(dl, k, g['gain']), scale(dr, k, g['gain'])
            gain = update_gain(g, fmax(abs(sl), abs(sr)), k)
            ol, orr = shape(sl, dl, gain, k), shape(sr, dr, gain, k)
        nl, nr = step(nl), step(nr)
        if ((nl - nr) & M32) < 0x40000000 or ((nr - nl) & M32) < 0x40000000:
            nr = step(nr)
        if case['path'] == 32:
            outs_l.append(float_bits(dither_double(ol, nl)))
            outs_r.append(float_bits(dither_double(orr, nr)))
        else:
            outs_l.append(double_bits(ol))
            outs_r.append(double_bits(orr))
    return outs_l, outs_r, [g[f] for f in FIELDS], (nl, nr)


def mono(case):
    k = coefficients(case['rate'], *case['controls'])
    g = dict(zip(FIELDS, case['gain']))
    n = case['noise'][0]
    outs = []
    for x in case['left']:
        dry = guard(x, n)
        out = dry
        if not k['bypassed']:
            s = scale(dry, k, g['gain'])
            gain = update_gain(g, abs(s), k)
            out = shape(s, dry, gain, k)
        n = step(n)
        outs.append(float_bits(dither_extended(out, n)))
    return outs, [g[f] for f in FIELDS], n


def inputs(seed, count, amplitude):
    """Deterministic float inputs from a small LCG, with a few tiny values."""
    values = []
    s = seed
    for i in range(count):
        s = (s * 1103515245 + 12345) & 0x7FFFFFFF
        v = f32((s / 0x7FFFFFFF * 2.0 - 1.0) * amplitude)
        values.append(v)
    return values


# Controls are written as floats; the Python values are those floats.
def controls(a, b, c, d):
    return tuple(f32(v) for v in (a, b, c, d))


WARM = [0.021, 0.034, 0.012, 0.0041, 0.3, 0.052, 0.93]
# A window one step from closing (B = 0 at 44100 Hz: 78 frames a window).
CLOSING = [0.18, 0.25, 0.11, 0.2, 0.9871, 0.22, 0.71]

CASES = [
    dict(name='stereo32Wet', path=32, rate=44100.0, controls=controls(0.3, 0.0, 0.618, 0.9),
         gain=CLOSING, noise=(4294934529, 4294967295), left=inputs(1, 24, 0.9), right=inputs(2, 24, 0.7)),
    dict(name='stereo32Inverse', path=32, rate=48000.0, controls=controls(0.2, 0.382, 0.1, 0.25),
         gain=WARM, noise=(4000000000, 3000000000), left=inputs(3, 24, 1.0), right=inputs(4, 24, 0.4)),
    dict(name='stereo64Wet', path=64, rate=44100.0, controls=controls(0.0, 0.0, 0.0, 1.0),
         gain=CLOSING, noise=(123456789, 987654321), left=inputs(5, 16, 1.2), right=inputs(6, 16, 0.8)),
    dict(name='stereo64Inverse', path=64, rate=96000.0, controls=controls(0.6, 0.7, 0.9, 0.0),
         gain=WARM, noise=(2147483647, 16386), left=inputs(7, 16, 0.5), right=inputs(8, 16, 0.5)),
    dict(name='stereo32Bypass', path=32, rate=44100.0, controls=controls(1.0, 0.382, 0.618, 1.0),
         gain=WARM, noise=(4294934529, 4294967295),
         left=[0.0, -1e-30, f32(1e-40), 0.5, f32(-0.3), 0.0, f32(1e-23), f32(2e-23)] * 2,
         right=[f32(0.25), 0.0, f32(-1.17e-23), 0.0, f32(0.7), f32(1e-38), -0.0, 1.0] * 2),
]
CASES[4]['left'] = [f32(v) for v in CASES[4]['left']]
CASES[4]['right'] = [f32(v) for v in CASES[4]['right']]

MONO_CASES = [
    dict(name='monoWet', rate=44100.0, controls=controls(0.3, 0.0, 0.618, 0.9), gain=CLOSING,
         noise=(4294934529,), left=inputs(9, 32, 0.9)),
    dict(name='monoInverse', rate=88200.0, controls=controls(0.1, 0.5, 0.3, 0.3), gain=WARM,
         noise=(3000000001,), left=inputs(10, 32, 0.6)),
    dict(name='monoSilence', rate=48000.0, controls=controls(0.5, 0.382, 0.618, 0.75), gain=WARM,
         noise=(4294967291,), left=[0.0] * 16),
]


def hexes(values, width):
    fmt = '0x%0' + str(width) + 'X'
    suffix = 'u' if width == 8 else 'ull'
    return ', '.join(fmt % v + suffix for v in values)


def main():
    out = []
    out.append('// Generated by golden_blocks.py from the arithmetic alone; do not edit.')
    out.append('// Inputs and expected results as bit patterns.')
    for case in CASES:
        ol, orr, g, (nl, nr) = stereo(case)
        width = 8 if case['path'] == 32 else 16
        n = len(case['left'])
        out.append('')
        out.append('const StereoGolden%d %s = {' % (case['path'], case['name']))
        out.append('    %r, {%s},' % (case['rate'], hexes([float_bits(v) for v in case['controls']], 8)))
        out.append('    {%s},' % hexes([double_bits(v) for v in case['gain']], 16))
        out.append('    %du, %du, %d,' % (case['noise'][0], case['noise'][1], n))
        out.append('    {%s},' % hexes([float_bits(v) for v in case['left']], 8))
        out.append('    {%s},' % hexes([float_bits(v) for v in case['right']], 8))
        out.append('    {%s},' % hexes(ol, width))
        out.append('    {%s},' % hexes(orr, width))
        out.append('    {%s},' % hexes([double_bits(v) for v in g], 16))
        out.append('    %du, %du};' % (nl, nr))
    for case in MONO_CASES:
        o, g, nn = mono(case)
        out.append('')
        out.append('const MonoGolden %s = {' % case['name'])
        out.append('    %r, {%s},' % (case['rate'], hexes([float_bits(v) for v in case['controls']], 8)))
        out.append('    {%s},' % hexes([double_bits(v) for v in case['gain']], 16))
        out.append('    %du, %d,' % (case['noise'][0], len(case['left'])))
        out.append('    {%s},' % hexes([float_bits(v) for v in case['left']], 8))
        out.append('    {%s},' % hexes(o, 8))
        out.append('    {%s},' % hexes([double_bits(v) for v in g], 16))
        out.append('    %du};' % nn)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'processor_golden_blocks.inc')
    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
