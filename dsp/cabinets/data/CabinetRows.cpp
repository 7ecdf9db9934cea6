// The cabinets, microphones and positions, as physical values. Everything the cabinet effects play is generated
// from these rows (dsp/cabinets/CabinetModel.cpp), so a change here changes every form of a cabinet at once.

#include "dsp/cabinets/CabinetModel.h"

namespace MV::DSP::Cabinets {

using enum Kind;
using enum Back;

// clang-format off
const CabinetRow kCabinetRows[kCabinetCount] = {
    //  name                 kind         n   inch  back    res   Q    body  dB    mid   dB    pres  dB   brk   dB   top
    {"1x12 TWEED ALNICO",  Guitar,      1, 12.0f, Open,   100, 1.5f,  450, -3.0f,  950,  1.5f, 2600, 5.0f, 1300, 3.5f, 4800},
    {"1x12 CUSTOM",        Guitar,      1, 12.0f, Open,    95, 1.6f,  420, -2.5f,  800,  0.0f, 3000, 4.5f, 1400, 3.0f, 5200},
    {"2x12 TWEED BLUE",    Guitar,      2, 12.0f, Open,   100, 1.6f,  400, -3.0f, 1000,  2.0f, 2400, 6.0f, 1200, 4.0f, 5000},
    {"2x12 TWEED GREEN",   Guitar,      2, 12.0f, Open,    95, 1.7f,  380, -2.5f,  850,  1.0f, 2200, 5.0f, 1100, 3.5f, 4500},
    {"2x12 TWEED CERAM",   Guitar,      2, 12.0f, Open,    90, 1.7f,  400, -2.0f,  700, -1.0f, 3200, 5.0f, 1500, 3.0f, 5500},
    {"2x12 BRIT 60s",      Guitar,      2, 12.0f, Open,   100, 1.6f,  420, -2.5f, 1100,  2.5f, 2500, 6.5f, 1200, 4.5f, 5200},
    {"2x12 CHIEF V-30",    Guitar,      2, 12.0f, Closed, 110, 1.8f,  200,  2.0f,  700, -1.5f, 2800, 6.0f, 1400, 4.0f, 5500},
    {"2x12 CUSTOM",        Guitar,      2, 12.0f, Open,    95, 1.5f,  450, -2.0f,  800,  0.0f, 3000, 4.0f, 1400, 3.0f, 5300},
    {"2x12 JAZZ",          Guitar,      2, 12.0f, Open,    85, 1.4f,  400, -2.0f,  900,  0.0f, 3200, 6.0f, 1800, 2.0f, 5300},
    {"4x10 TWEED ALNICO",  Guitar,      4, 10.0f, Open,   100, 1.5f,  500, -2.5f, 1100,  2.0f, 2800, 5.0f, 1500, 3.5f, 5500},
    {"4x12 UK 60s TALL",   Guitar,      4, 12.0f, Closed,  90, 2.0f,  180,  3.0f,  800, -1.0f, 2300, 5.5f, 1200, 4.0f, 4600},
    {"4x12 UK 60s",        Guitar,      4, 12.0f, Closed,  85, 2.1f,  170,  3.5f,  850, -1.0f, 2200, 5.0f, 1100, 4.0f, 4400},
    {"4x12 UK 80s",        Guitar,      4, 12.0f, Closed,  90, 2.0f,  180,  3.0f,  700, -2.5f, 2700, 6.0f, 1300, 4.5f, 4800},
    {"4x12 UK 70s",        Guitar,      4, 12.0f, Closed,  85, 2.0f,  160,  3.5f,  750, -1.5f, 2500, 5.5f, 1200, 4.0f, 4500},
    {"4x12 HIGH WHITE",    Guitar,      4, 12.0f, Closed,  95, 1.9f,  200,  2.5f,  900,  1.0f, 3000, 6.0f, 1600, 4.0f, 5500},
    {"4x12 ZODIVEZAR",     Guitar,      4, 12.0f, Closed,  80, 2.2f,  150,  4.0f,  650, -3.0f, 2900, 7.0f, 1400, 4.5f, 5000},
    {"4x12 ULTRASONIC",    Guitar,      4, 12.0f, Closed,  75, 2.3f,  140,  4.5f,  600, -3.5f, 3200, 7.0f, 1500, 5.0f, 5200},
    {"1x15 BASS-PRO",      Bass,        1, 15.0f, Closed,  55, 1.5f,  120,  2.0f,  600, -1.0f, 2500, 3.0f, 2000, 2.0f, 4500},
    {"1x15 BASS-WR",       Bass,        1, 15.0f, Closed,  60, 1.3f,  140,  1.5f,  700, -2.0f, 2000, 2.0f, 1800, 2.5f, 3500},
    {"4x10 BASS-PRO",      Bass,        4, 10.0f, Closed,  65, 1.4f,  160,  2.5f,  800,  1.0f, 3000, 3.0f, 2500, 2.0f, 5500},
    {"4x10 BASS-WR",       Bass,        4, 10.0f, Closed,  70, 1.3f,  180,  2.0f,  900,  0.0f, 2500, 2.5f, 2200, 2.5f, 4500},
    {"8x10 BASS-PRO",      Bass,        8, 10.0f, Closed,  55, 1.6f,  130,  3.5f,  700,  0.0f, 2800, 3.0f, 2400, 2.0f, 5000},
    {"8x10 BASS-WR",       Bass,        8, 10.0f, Closed,  60, 1.5f,  140,  3.0f,  800, -1.0f, 2400, 2.5f, 2000, 2.5f, 4200},
    {"ROTATOR HORN CLS",   RotatorHorn, 1,  0.0f, Closed, 700, 0.9f, 1200,  3.0f, 2000,  2.0f, 3500, 3.0f, 4000, 2.0f, 6500},
    {"ROTATOR HORN OPN",   RotatorHorn, 1,  0.0f, Open,   650, 0.8f, 1100,  2.0f, 2200,  1.0f, 4000, 4.0f, 4500, 2.0f, 8000},
    {"ROTATOR BASS CLS",   RotatorDrum, 1, 15.0f, Closed,  45, 1.3f,  150,  2.0f,  500, -1.0f,  800, 2.0f,  900, 1.5f,  900},
    {"ROTATOR BASS OPN",   RotatorDrum, 1, 15.0f, Open,    50, 1.1f,  160,  1.0f,  450, -2.0f,  800, 1.0f,  900, 1.5f, 1100},
    {"D.I.-BOX",           DirectBox,   0,  0.0f, Closed,   0, 0.0f,    0,  0.0f,    0,  0.0f,    0, 0.0f,    0, 0.0f,    0},
};

// The row index is the microphone number: the placement constants in CabinetSetups.cpp and the 0
// .. 4 range of SetSlotMicrophone count from the first row here. kRibbonEdge{4, 1}, for instance,
// means the fifth row of this table with the second row of kPositionRows. Reordering the rows
// would still compile, but every set-up and matched cabinet would then name a different
// microphone. A further row belongs at the end, with kMicrophoneCount and
// TavCabinet::kLastMicrophone raised to match. The dB value after pres is signed and belongs to
// the frequency before it: RIBBON has -2 at 1000, where the other rows have positive values.
const MicrophoneRow kMicrophoneRows[kMicrophoneCount] = {
    //  name               capsule               low  prox  pres   dB    top    Q
    {"DYNAMIC",          Capsule::Dynamic,    90, 6.0f, 4500, 5.0f, 11000, 0.90f},
    {"DYNAMIC LARGE",    Capsule::Dynamic,    45, 5.0f, 2500, 2.0f,  6500, 0.60f},
    {"CONDENSER",        Capsule::Condenser,  25, 2.0f, 9000, 4.0f, 20000, 0.70f},
    {"CONDENSER TUBE",   Capsule::Condenser,  30, 3.0f,  250, 2.5f, 12000, 0.60f},
    {"RIBBON",           Capsule::Ribbon,     25, 9.0f, 1000, -2.0f, 5000, 0.50f},
};

// The row index is the position number, as with the microphones. The first row must keep the
// smallest distance, because RenderPlacement subtracts it from the chosen row's distance to get
// the extra flight time; a closer row further down would give a negative delay. Only differences
// from the first row count there, so CENTER and EDGE, both at 0.03 m, start at frame 0. At 48000
// Hz and 343 m/s, OFF AXIS is 0.02 m further and starts 3 frames late, DISTANT is 0.97 m further
// and starts 136 late, and ROOM is 2.97 m further and starts 416 late.
const PositionRow kPositionRows[kPositionCount] = {
    //  name          off-axis  metres  room
    {"CENTER",         0.0f,   0.03f,  false},
    {"EDGE",          15.0f,   0.03f,  false},
    {"OFF AXIS",      45.0f,   0.05f,  false},
    {"DISTANT",        0.0f,   1.00f,  false},
    {"ROOM",          30.0f,   3.00f,  true},
};

// The impedance of each cabinet's speakers as the amplifier sees it. The voice coil's rise of the two closed 4x12s
// behind the brightest heads (rows 12 and 14) is kept to about 4 dB: those heads' feedback lets the treble through to
// the speaker, and a rise of 10 dB put a played phrase 15 dB above a held note of the same level.
const ElectricalRow kElectricalRows[kNoCabinet] = {
    //  res Hz     damp     height      2nd Hz     damp     height      coil zero   coil pole   gain      mult
    {52.2875f,  6.0475f, 9.632369f,  238.8537f, 12.4819f, 0.4810305f, 1042.6166f, 3066.0891f, 2.84714f, 1.0f},
    {58.0f,     6.5f,    8.9f,       255.0f,    13.0f,    0.45f,      1150.0f,    3300.0f,    2.78f,    1.0f},
    {62.0f,     6.2f,    9.8f,       270.0f,    12.0f,    0.52f,      980.0f,     2950.0f,    2.95f,    1.0f},
    {60.0f,     5.9f,    10.4f,      262.0f,    12.5f,    0.50f,      900.0f,     2800.0f,    3.05f,    1.0f},
    {55.0f,     6.8f,    8.2f,       248.0f,    13.5f,    0.42f,      1250.0f,    3500.0f,    2.70f,    1.0f},
    {64.0f,     6.0f,    10.1f,      280.0f,    12.2f,    0.55f,      950.0f,     3000.0f,    3.10f,    1.0f},
    {88.0f,     7.5f,    11.5f,      310.0f,    14.0f,    0.60f,      1400.0f,    4200.0f,    2.90f,    1.0f},
    {57.0f,     6.3f,    9.0f,       250.0f,    12.8f,    0.47f,      1100.0f,    3200.0f,    2.80f,    1.0f},
    {50.0f,     6.5f,    8.0f,       230.0f,    13.0f,    0.40f,      1300.0f,    3800.0f,    2.60f,    1.0f},
    {68.0f,     7.0f,    9.2f,       330.0f,    14.5f,    0.55f,      1600.0f,    4800.0f,    2.85f,    1.0f},
    {92.0f,     6.8f,    12.5f,      300.0f,    13.0f,    0.65f,      850.0f,     2700.0f,    3.25f,    1.0f},
    {90.0f,     6.6f,    12.8f,      295.0f,    12.8f,    0.66f,      820.0f,     2650.0f,    3.30f,    1.0f},
    {95.0f,     7.0f,    12.0f,      305.0f,    13.5f,    0.62f,      1800.0f,    2900.0f,    1.80f,    1.0f},
    {93.0f,     6.8f,    12.3f,      300.0f,    13.2f,    0.64f,      870.0f,     2800.0f,    3.22f,    1.0f},
    {98.0f,     7.2f,    11.8f,      315.0f,    13.8f,    0.60f,      2000.0f,    3200.0f,    1.75f,    3.0f},
    {85.0f,     6.4f,    13.2f,      290.0f,    12.5f,    0.70f,      780.0f,     2500.0f,    3.35f,    1.0f},
    {82.0f,     6.2f,    13.6f,      285.0f,    12.3f,    0.72f,      760.0f,     2450.0f,    3.40f,    2.0f},
    {38.0f,     5.0f,    10.5f,      180.0f,    15.0f,    0.50f,      711.0f,     1567.0f,    2.20f,    1.0f},
    {42.0f,     5.5f,    9.5f,       195.0f,    15.5f,    0.45f,      760.0f,     1700.0f,    2.15f,    1.0f},
    {48.0f,     6.0f,    9.0f,       210.0f,    16.0f,    0.48f,      1500.0f,    4500.0f,    2.90f,    1.0f},
    {50.0f,     6.2f,    8.6f,       220.0f,    16.0f,    0.45f,      1450.0f,    4300.0f,    2.85f,    1.0f},
    {40.0f,     5.2f,    11.0f,      200.0f,    15.0f,    0.55f,      1700.0f,    5200.0f,    2.95f,    1.0f},
    {44.0f,     5.6f,    10.2f,      205.0f,    15.5f,    0.52f,      1650.0f,    5000.0f,    2.90f,    1.0f},
    {620.0f,    55.0f,   4.5f,       1920.0f,   120.0f,   0.80f,      6975.0f,    15210.0f,   2.10f,    1.0f},
    {600.0f,    60.0f,   4.2f,       1850.0f,   125.0f,   0.75f,      6800.0f,    14800.0f,   2.08f,    1.0f},
    {17.0f,     3.0f,    7.5f,       120.0f,    12.0f,    0.40f,      900.0f,     2300.0f,    2.40f,    1.0f},
    {19.0f,     3.2f,    7.0f,       125.0f,    12.5f,    0.38f,      950.0f,     2400.0f,    2.38f,    1.0f},
};
// clang-format on

} // namespace MV::DSP::Cabinets
