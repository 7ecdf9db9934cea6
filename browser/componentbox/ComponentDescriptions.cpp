// The texts of the component box's description panel: what each type is, then a paragraph per control or group of
// controls, beginning with the control's name in capitals.

#include "browser/componentbox/ComponentBoxInfo.h"

#include <map>

namespace MV::TAV::GUI {

namespace {

// The power section that every tube head of the rack shares.
constexpr std::u16string_view kPowerSection =
    u"\n\nVARIAC lowers the mains voltage the amp sees: less headroom, earlier and softer break-up. BIAS sets the "
    u"power tubes' idle point, from cold and gritty to hot and round. SAG decides how far the supply droops under a "
    u"hard pick attack; more sag feels spongier and compresses. RESPONSE tilts the feel between tight and loose. "
    u"MAINS chooses the mains frequency whose hum and ripple the supply carries.\n\nSTEREO runs the amp on both "
    u"channels instead of summing to one.";

// One row of the built-in help: which type it belongs to, its own text, and whether the shared
// power section follows. Rows are plain constants, and the strings the panel shows are built from
// them once, in Descriptions. The rows are initialised by position, so a change in the order of
// these fields has to be carried through the whole table.
struct Entry {
    // The key under which the text is found, compared with the typeId of a component's descriptor.
    // It must be unique in the table, because the map keeps the first row of an id and drops a
    // later one. It must not be negative either: ShowDescription answers negative ids with its
    // guide text and never looks them up.
    int typeId;
    // A view of a string literal, which lives as long as the program, so the row owns nothing and
    // the table can be constexpr. A row filled from a temporary string would be left pointing at
    // freed memory.
    std::u16string_view text;
    // True for the amplifiers that have the controls described in kPowerSection. Despite the name
    // this includes combos, such as 38000 and 30000, while the solid-state combo 49000 has false.
    // Setting it wrongly would either describe knobs the component lacks or leave out ones it has.
    bool tubeHead;
};

// The order of the rows and their grouping by comments serve the reader only; the map sorts by id
// and lookups do not depend on it. A new type needs one row here: first what the component is,
// then the controls, with \n\n between paragraphs. Rows marked true leave out VARIAC, BIAS, SAG,
// RESPONSE, MAINS and STEREO, since the shared section adds them. A type without a row is allowed,
// and its panel then shows neither a title nor a text.
constexpr Entry kEntries[] = {
    // Amplifiers and cabinets.
    {100000,
     u"A studio control room with a choice of miked cabinets: up to eight microphones on one cabinet setup, mixed "
     u"like a small console, for building a recorded guitar sound from close and room mics.\n\nSETUP chooses the "
     u"cabinet and its microphones.\n\nFADER, PAN, MUTE and SOLO on each of the eight channels set each "
     u"microphone's level and place in the stereo picture, or take it out or listen to it alone.\n\nMASTER VOLUME "
     u"sets the output; LEARN VOLUME measures the signal and sets a sensible level by itself. BASS and TREBLE shape "
     u"the mix, AIR adds the sound of the room around the cabinet. STEREO keeps the pan positions instead of a mono "
     u"sum.",
     false},
    {88000,
     u"The cabinet that an amplifier brings along when it is taken from the box: a speaker cabinet and its "
     u"microphone matched to that amp. It can be swapped for any other cabinet of the rack.\n\nCABINET chooses the "
     u"speaker cabinet. CROSSFADE blends between its two microphones, from A alone to B alone.\n\nMASTER VOLUME "
     u"sets the level after the cabinet; LEARN VOLUME finds a level by itself. AIR adds the room around the "
     u"cabinet. STEREO spreads the two microphones across the stereo field.",
     false},
    {11000,
     u"A rack of speaker cabinets and microphones: choose cabinets, place microphones and mix them to taste. Put it "
     u"after an amplifier; the cabinets it holds appear with it.\n\nMASTER VOLUME sets the level of the whole "
     u"cabinet section.",
     false},
    {81000,
     u"A modern high-gain head with a clean and a lead channel, voiced tight and aggressive for detuned riffs while "
     u"still cleaning up well.\n\nLEAD CHANNEL switches from the clean to the lead channel. GAIN sets the preamp "
     u"drive.\n\nBASS, MIDDLE and TREBLE form the tone stack; PRESENCE adds bite in the upper range. VOLUME sets "
     u"the channel level, MASTER the power amp's.",
     true},
    {16000,
     u"An American-style multi-channel solo head with a tube power amp: thick, saturated and deep, the sound of "
     u"heavy modern rhythm playing.\n\nMODE chooses the channel voicing, from clean to the most saturated. GAIN sets "
     u"the preamp drive.\n\nBASS, MIDDLE and TREBLE shape the tone, PRESENCE the bite of the power amp. MASTER sets "
     u"the output level.",
     true},
    {91000,
     u"A British-style late-1960s head with the preamp pushed further: more gain on tap, the same open, chewy power "
     u"section.\n\nVOLUME I and VOLUME II set the two inputs, the bright and the normal one; turning both up blends "
     u"them, the classic trick for a fat crunch.\n\nBASS, MIDDLE and TREBLE form the tone stack, PRESENCE adds "
     u"top end in the power amp.",
     true},
    {56000,
     u"A British-style single-channel master-volume head: the tight, biting crunch and lead of the 1980s rock "
     u"stage.\n\nPRE-AMP VOLUME sets the preamp drive; HIGH GAIN switches in an extra gain stage.\n\nBASS, MIDDLE "
     u"and TREBLE form the tone stack, PRESENCE sharpens the top. MASTER sets the power amp level.",
     true},
    {101000,
     u"A later version of the British master-volume head, with a hotter preamp and a slightly smoother top for "
     u"singing leads.\n\nPRE-AMP VOLUME sets the drive; HIGH GAIN adds a further gain stage.\n\nBASS, MIDDLE and "
     u"TREBLE shape the tone, PRESENCE the bite. MASTER sets the output level.",
     true},
    {34000,
     u"A British-style non-master-volume head of the late 1960s: loud, open and dynamic; it crunches when it is "
     u"turned up and cleans up with the guitar's volume knob.\n\nVOLUME I and VOLUME II set the bright and the "
     u"normal input; blend both for a fuller sound.\n\nBASS, MIDDLE and TREBLE form the tone stack, PRESENCE adds "
     u"sparkle from the power amp.",
     true},
    {80000,
     u"A British boutique-style head with a simple, thick overdrive: few knobs, a lot of midrange grind.\n\nGAIN "
     u"sets the drive. BASS and TREBLE shape the tone; FILTER rolls off the fizz at the top.\n\nPRESENCE adds bite, "
     u"MASTER sets the output level.",
     true},
    {38000,
     u"A British-style class A combo with two inputs: chimey and jangly when clean, raw and compressed when pushed, "
     u"with a built-in tremolo.\n\nNORMAL VOLUME and BRILLIANT VOLUME set the two channels; the brilliant one is "
     u"brighter. BASS and TREBLE shape the tone; CUT tames the highs in the power section.\n\nSPEED and DEPTH set "
     u"the tremolo's rate and intensity.",
     true},
    {62000,
     u"An American-style 1950s combo with four speakers, made for bass and adopted by guitarists: warm, round and "
     u"growling when turned up.\n\nNORMAL VOLUME and BRIGHT VOLUME set the two channels.\n\nBASS, MIDDLE and TREBLE "
     u"shape the tone, PRESENCE the top end of the power amp.",
     true},
    {79000,
     u"A small American-style 1950s combo with one speaker: clean at low volume, hairy and touch-sensitive when it "
     u"is cranked, the classic studio amp for blues and roots.\n\nBRIGHT VOLUME and NORMAL VOLUME set the two "
     u"channels, which interact as in the old circuits.\n\nTONE is the single tone control, from dark to bright.",
     true},
    {30000,
     u"An American-style combo with spring reverb and vibrato: sparkling cleans with deep bass and a glassy top, the "
     u"sound of surf and country.\n\nVOLUME sets the drive, BRIGHT adds top end. BASS, MIDDLE and TREBLE form the "
     u"tone stack.\n\nREVERB switches the spring reverb in; REVERB LEVEL, REVERB TIME and REVERB SIZE set its "
     u"amount, decay and tank size.\n\nVIBRATO switches the tremolo in; INTENSITY and SPEED set its depth and "
     u"rate.",
     true},
    {49000,
     u"A solid-state jazz combo: very clean, warm and with a lot of headroom, with a built-in chorus and vibrato.\n\n"
     u"VOLUME sets the level, BRIGHT adds shimmer. BASS, MIDDLE and TREBLE shape the tone.\n\nEFFECT chooses "
     u"chorus or vibrato; RATE and DEPTH set its speed and amount.",
     false},
    {87000,
     u"A British-style high-power head with a huge clean headroom: clear, punchy and loud, breaking up only late.\n\n"
     u"NORMAL VOLUME and BRILLIANT VOLUME set the two channels.\n\nBASS, MIDDLE and TREBLE form the tone stack, "
     u"PRESENCE the bite. MASTER sets the output level.",
     true},
    {54000,
     u"A bass amplifier head with a graphic equaliser: deep, punchy lows and a clear growl for any bass style.\n\n"
     u"GAIN sets the input stage, DRIVE adds overdrive, VOLUME sets the output. BRIGHT, ULTRA LO and ULTRA HI are "
     u"voicing switches for extra top, extra bottom and a cut in the mids.\n\nBASS, MIDDLE and TREBLE shape the "
     u"tone; MID FREQUENCY chooses where the middle control works.\n\nGRAPHIC switches in the nine-band equaliser "
     u"from 40 Hz to 10 kHz; GRAPHIC VOLUME sets its level.",
     true},
    {96000,
     u"A darker, more modern variant of the multi-channel high-gain head: a drier, more focused saturation with a "
     u"tight low end.\n\nMODE chooses the channel voicing. GAIN sets the preamp drive.\n\nBASS, MIDDLE and TREBLE "
     u"shape the tone, PRESENCE the bite. MASTER sets the output level.",
     true},
    // Distortion.
    {42000,
     u"A distortion pedal with a wide filter: from a warm overdrive to a cutting, compressed distortion.\n\n"
     u"DISTORTION sets the amount of gain, VOLUME the output level.\n\nFILTER sweeps the tone from dark to bright; "
     u"BASS, BALLS and TREBLE switch in extra low end, midrange push and top.",
     false},
    {15000,
     u"A mid-boosting overdrive: a mild, mid-heavy push that pushes an amp into a singing crunch without "
     u"losing the character of the guitar.\n\nDRIVE sets the gain, TONE the brightness, VOLUME the level.\n\nBASS "
     u"keeps more low end, CLEAN blends in the dry signal, BRIGHT adds presence.",
     false},
    {17000,
     u"A versatile distortion with a three-band equaliser: from crunch to full saturation.\n\nDISTORTION sets the "
     u"gain, VOLUME the output level, TONE the overall brightness.\n\nBASS, MID and TREBLE shape the distorted "
     u"sound.",
     false},
    {43000,
     u"A big, fat fuzz with long sustain: a wall of smooth fuzz with scooped mids, perfect for thick leads.\n\n"
     u"SUSTAIN sets the amount of fuzz, TONE moves between bass and treble, VOLUME sets the level.\n\nBASS and "
     u"TREBLE switch in more low end or more top.",
     false},
    {41000,
     u"A 1960s germanium-style fuzz: raw, woolly and reacting strongly to picking and the guitar's volume knob.\n\n"
     u"FUZZ sets the amount of fuzz, VOLUME the level.\n\nBASS and TREBLE shape the tone.",
     false},
    {84000,
     u"A heavy distortion with a powerful low end and a switchable voicing: from tight metal rhythm to thick "
     u"doom.\n\nGAIN sets the distortion, VOLUME the level.\n\nBASS and TREBLE shape the tone; CONTOUR cuts or "
     u"boosts the mids at the FREQUENCY you choose. MODE changes the clipping character.",
     false},
    {46000,
     u"A metal distortion with a powerful equaliser before and after the clipping: from tight and scooped to thick "
     u"and mid-heavy.\n\nDISTORTION sets the gain, VOLUME the level.\n\nBASS, MID, MID FREQ and TREBLE shape the "
     u"distorted sound. PRE BASS, PRE MID-Q, PRE MID FREQ and PRE TREBLE shape the signal before it clips, which "
     u"changes how the distortion itself sounds.",
     false},
    {44000,
     u"A high-gain distortion with a versatile tone section: modern, tight and articulate.\n\nGAIN sets the "
     u"distortion, VOLUME the level.\n\nBASS, MID and TREBLE shape the tone; SCOOP cuts the mids for a modern metal "
     u"sound. The frequency controls (BOTTOM, BOOST, BASS, MID, TREBLE and BRIGHT FREQ) move where each band works.",
     false},
    {45000,
     u"An amplifier in a pedal: a preamp, a cabinet and a microphone in one box, for a complete amp sound straight "
     u"into the desk.\n\nDRIVE sets the gain, VOLUME the level, BASS and TREBLE the tone.\n\nAMP chooses the amp "
     u"voicing, CLEAN switches to a clean sound, HOT adds gain. CAB&MIC switches the cabinet simulation in; MIC "
     u"POSITION moves the microphone.",
     false},
    {40000,
     u"A treble booster: a single-transistor boost that lifts the highs and drives an amp into a cutting crunch.\n\n"
     u"BOOST sets the amount of boost; BRIGHT adds still more treble.",
     false},
    {65000,
     u"A clean boost: more level to drive the next pedal or the amp harder, without changing the tone.\n\nBOOST "
     u"sets the amount of gain.",
     false},
    // Modulation.
    {28000,
     u"A flanger: a short, sweeping delay mixed with the dry signal, from subtle swirls to jet-plane sweeps.\n\n"
     u"RATE sets the speed of the sweep; SYNC locks it to the song tempo. INTENSITY sets the feedback, WIDTH the "
     u"depth of the sweep.\n\nMODE chooses the flanging character. STEREO spreads the effect across both "
     u"channels.",
     false},
    {29000,
     u"An ensemble effect with chorus and vibrato: from a lush, wide chorus to a wobbling vibrato, with its own "
     u"equaliser.\n\nMODE chooses chorus or vibrato. CHORUS INTENS sets the chorus depth; VIBRATO DEPTH and VIBRATO "
     u"RATE set the vibrato; TEMPO SYNC locks the rate to the song.\n\nBASS, MID and TREBLE shape the wet sound, "
     u"WET its level, VOLUME the overall level. DELAY sets the base delay; STEREO spreads the effect.",
     false},
    {74000,
     u"A late-1960s-style flanger: a deep, psychedelic sweep and metallic resonances.\n\nRATE sets the sweep "
     u"speed (SYNC locks it to the tempo), DEPTH the sweep width, COLOR the resonance.\n\nSTATIC stops the sweep for "
     u"a fixed comb-filter tone. INVERT flips the phase, ROTATE offsets the two channels' sweeps. DRY WET blends "
     u"the effect with the dry signal.",
     false},
    {75000,
     u"A compact four-stage phaser: the warm, bubbly swirl of the 1970s.\n\nRATE sets the sweep speed (SYNC locks "
     u"it to the tempo), DEPTH the sweep width and FREQUENCY its centre. NOTCHES chooses the number of phasing "
     u"notches, COLOR adds resonance.\n\nINVERT flips the phase, ROTATE offsets the two channels. DRY WET blends "
     u"the effect with the dry signal.",
     false},
    {20000,
     u"A thick, vintage phaser with a strong resonance: from slow, deep sweeps to fast, throbbing pulses.\n\nRATE "
     u"sets the speed (SYNC locks it to the tempo), NOTCHES the number of notches. COLOR and COLOR STRENGTH set the "
     u"resonance.\n\nSWEEP MIN and SWEEP MAX set the range of the sweep. ROTATE and INVERT shape the stereo image; "
     u"WET sets the effect level.",
     false},
    {31000,
     u"A rotating speaker cabinet: a horn and a drum spinning at slow or fast speed, with the swirl and the "
     u"Doppler shift of the real thing.\n\nSPEED switches between slow and fast; the rotors speed up and slow down "
     u"gradually.\n\nTREBLE and BASS SLOW, FAST, ACCEL and SPREAD set each rotor's speeds, how fast it changes speed "
     u"and how wide it sounds. BALANCE mixes horn and drum, DISTANCE and PAN place the microphones. CABINET TONE "
     u"colours the sound, WET sets the effect level.",
     false},
    {13000,
     u"A tremolo: the volume pulses rhythmically, from gentle throb to hard chop, and can pan across the stereo "
     u"field.\n\nRATE sets the speed (TEMPOSYNC locks it to the tempo), INTENSITY the depth.\n\nWIDTH sets the pulse "
     u"width; DOWN and UP shape the fall and rise of each pulse. PAN turns the tremolo into a stereo auto-pan.",
     false},
    {85000,
     u"A ring modulator: the guitar is multiplied with a carrier tone, giving bell-like, metallic and atonal "
     u"sounds.\n\nFREQUENCY sets the carrier (HIFREQ raises its range). RING AMOUNT sets the ring modulation, FM "
     u"AMOUNT frequency modulation of the carrier.\n\nLFO AMOUNT, LFO RATE and WAVEFORM let the carrier sweep; "
     u"TEMPO SYNC locks the sweep to the song. EDGE sharpens the carrier.",
     false},
    {35000,
     u"An octave divider: adds one and two octaves below the note you play, each with its own filter.\n\nDIRECT "
     u"sets the level of the dry signal, OCTAVE 1 and OCTAVE 2 the levels of the two lower octaves.\n\nCUTOFF and "
     u"RESONANCE for each octave shape its tone, from a round bass to a buzzing synth. Play single notes for the "
     u"best tracking.",
     false},
    {37000,
     u"A pitch-shifting pedal: bend the pitch with the pedal, from detuned doubling to octave dives and "
     u"jumps.\n\nPEDAL sets the pitch between MIN SHIFT and MAX SHIFT; assign it to an expression pedal to play "
     u"it.\n\nMIN DETUNE and MAX DETUNE add a slight detune at either end for a doubling effect. WET sets the level "
     u"of the shifted signal, DELAY and FEEDBACK add echoes of it.",
     false},
    {76000,
     u"A guitar synthesizer: it tracks what you play and turns it into square-wave synth voices with a sweeping "
     u"filter.\n\nDRY sets the guitar's own level; SUBOCTAVE, OCTAVE and SQUARE the levels of the synth voices.\n\n"
     u"STARTFREQUENCY, STOPFREQUENCY and RATE set the filter sweep that every new note triggers (TRIG chooses how it "
     u"starts), RESONANCE its peak. THRESHOLD sets how hard you must play to trigger; BASS and DELAY colour the "
     u"result.",
     false},
    // Filters and equalisers.
    {25000,
     u"A shelving equaliser: lifts or cuts everything below one frequency and above another, for broad tone "
     u"corrections.\n\nLO FREQ and LO GAIN set the low shelf, HI FREQ and HI GAIN the high shelf.\n\nVOLUME sets "
     u"the output level.",
     false},
    {26000,
     u"A two-band parametric equaliser: precise boosts and cuts wherever the tone needs them.\n\nFREQ, GAIN and Q of "
     u"each band set its centre, its boost or cut and its width; a high Q works on a narrow range.\n\nVOLUME sets "
     u"the output level.",
     false},
    {32000,
     u"An eight-band graphic equaliser: shape the tone by sliders, each working on its own band.\n\nBAND 1 to BAND 8 "
     u"boost or cut their bands. MIN FREQ and MAX FREQ set the range the bands cover, GAIN RANGE how far the sliders "
     u"reach.\n\nVOLUME sets the output level.",
     false},
    {86000,
     u"A simple tone shaper: a mid scoop or boost and a tone control, for quick corrections.\n\nTONE tilts the "
     u"sound from dark to bright. SCOOP cuts or lifts the mids around FREQUENCY.\n\nVOLUME sets the output level.",
     false},
    {64000,
     u"A resonant studio filter: low-pass, band-pass or high-pass with a sharp resonance, for synth-like tones and "
     u"sweeps.\n\nFREQUENCY sets the cutoff, RESONANCE the peak at it.\n\nSLOPE chooses how steeply the filter cuts, "
     u"MODE the filter type. Modulate FREQUENCY with an LFO or an envelope for movement.",
     false},
    {47000,
     u"An envelope filter: the harder you pick, the further the filter opens, for funky auto-wah sounds.\n\nSENS "
     u"sets how strongly your playing moves the filter, UP/DOWN its direction, RANGE and OFFSET how far and from "
     u"where it sweeps. RESONANCE sets the peak.\n\nATTACK and RELEASE set how fast the filter follows the attack "
     u"and the decay of the notes. MODE chooses the filter type, WET the effect level.",
     false},
    {21000,
     u"A wah-wah pedal with a fully adjustable response: a sweeping band-pass filter played with the foot.\n\nPEDAL "
     u"moves the filter; assign it to an expression pedal.\n\nPITCH, RES and LEVEL at MIN, MID and MAX set the "
     u"filter's frequency, resonance and level at the heel, middle and toe positions. FILTER chooses the filter "
     u"type, DRY blends in the dry signal.",
     false},
    {71000,
     u"A wah-wah pedal with the vocal, crying sweep of funk and rock solos.\n\nPEDAL moves the "
     u"filter from heel (dark) to toe (bright); assign it to an expression pedal.",
     false},
    {72000,
     u"A wah-wah with a deeper, throatier sweep and a stronger peak.\n\nPEDAL moves the filter from heel to toe; "
     u"assign it to an expression pedal.",
     false},
    {22000,
     u"A talking wah: a vocal filter that forms vowels, as if the guitar were speaking.\n\nMOUTH moves through the "
     u"vowels; assign it to an expression pedal or a modulator. SIZE sets the size of the mouth, BRIGHT adds "
     u"treble, VOLUME sets the level.",
     false},
    // Volume and dynamics.
    {14000,
     u"A volume pedal: swell notes in, fade out, or set the level of the rack.\n\nPEDAL sets the volume; assign it "
     u"to an expression pedal.\n\nMIN VOLUME sets the level at the heel, VOLUME the level at the toe and HALF "
     u"VOLUME the level half way, which sets the curve of the pedal.",
     false},
    {18000,
     u"A limiter: keeps the level below a ceiling, catching peaks without changing the sound below it.\n\nLIMIT "
     u"sets the ceiling. RELEASE TIME and HOLD TIME set how long the limiter holds back after a peak.\n\nVOLUME sets "
     u"the output level; the lamp shows when it limits.",
     false},
    {19000,
     u"A noise gate: mutes the signal while you are not playing, to silence hum and hiss between notes.\n\n"
     u"THRESHOLD sets the level below which the gate closes; LEARN measures the noise and sets it for you.\n\nHOLD "
     u"TIME keeps the gate open a while after the signal falls; ATTACK and RELEASE set how fast it opens and "
     u"closes.",
     false},
    {67000,
     u"A noise reduction: a gate together with a hiss filter that follows the signal, for quiet high-gain "
     u"sounds.\n\nTHRESHOLD sets where the gate closes; LEARN measures the noise and sets it for you. DEHISS sets "
     u"how strongly the hiss is filtered, RELEASE how fast the reduction sets in.",
     false},
    {48000,
     u"A compressor pedal: evens out the level for more sustain and a smoother, snappier attack.\n\nSUSTAIN sets "
     u"how much the compressor works, THRESHOLD where it starts. ATTACK and RELEASE set how fast it reacts and "
     u"lets go.\n\nVOLUME sets the output level.",
     false},
    {24000,
     u"A compressor evens out dynamic contrasts by attenuating signals above a threshold. This one is a tube studio "
     u"compressor with a warm saturation of its own.\n\nTHRESHOLD sets where compression starts, RATIO how strongly "
     u"it works above it, KNEE how softly it sets in. ATTACK and RELEASE set how fast it reacts.\n\nINPUT VOLUME "
     u"and SATURATION drive the tubes; DYNAMIC restores a part of the attack. OUTPUT VOLUME sets the level; the "
     u"meter shows the gain reduction.",
     false},
    // Reverbs and delays.
    {27000,
     u"A spring reverb: the boingy, splashy reverb of a spring tank, as built into many guitar amps.\n\nREVERB "
     u"TIME sets the decay, WET the level of the reverb.\n\nSPRING LENGTH sets the size of the springs. BASS, LOW "
     u"DAMPING and HIGH DAMPING shape its tone. INPUT MUTE stops new signal entering while the tail rings on.",
     false},
    {33000,
     u"A studio reverb: smooth rooms and halls, from a small ambience to a big, lush space.\n\nROOM SIZE sets the "
     u"size of the space, PRE-DELAY the gap before the reverb sets in. WET sets the reverb level.\n\nBRIGHT and "
     u"TREBLE shape its tone, STEREO its width. INPUT MUTE lets the tail ring out without new signal.",
     false},
    {78000,
     u"A tape echo: a loop of tape with several playback heads, with the warble, the saturation and the spring "
     u"reverb of the old machines.\n\nSPEED sets the tape speed and so the echo time (TEMPO SYNC and TAP TEMPO set "
     u"it from the song); HEAD A and HEAD B choose the playback heads. FEEDBACK sets the repeats; turned high, the "
     u"echo runs away.\n\nBASS and TREBLE shape the echoes, ECHO VOLUME and REVERB VOLUME set the levels of the "
     u"echo and the spring reverb.\n\nThe tape controls (TAPE BASS, TAPE TREBLE, DROPOUTS, NOISE, WARBLE, "
     u"HEADROOM) set how worn the tape sounds.",
     false},
    {82000,
     u"An analogue-style delay with chorus and vibrato: warm, darkening repeats that sit behind the guitar.\n\n"
     u"DELAY sets the echo time (DELAY SYNC, TEMPO SYNC and TAP TIME set it from the song), FEEDBACK the repeats, "
     u"LEVEL and MIX the level of the echoes.\n\nCHORUS VIBRATO chooses the modulation of the repeats, INTENSITY "
     u"its depth, CHORUS RATE and VIBRATO RATE its speed. TREBLE and BASS shape the echoes.",
     false},
    {36000,
     u"A psychedelic delay: echoes that play backwards, detune and shift in pitch, for dreamy and strange "
     u"textures.\n\nDELAY TIME sets the echo time (SYNC and TIME TAP set it from the song), FEEDBACK the repeats, "
     u"WET the level.\n\nREVERSE plays the echoes backwards, DETUNE and PITCH shift them. The STEREO controls set "
     u"the right channel's time, reverse and detune apart from the left; CROSS FEEDBACK sends the echoes from side "
     u"to side.",
     false},
    {23000,
     u"A quad delay: a multi-tap delay whose echoes can be diffused into a reverb-like cloud and modulated.\n\n"
     u"DELAY TIME sets the echo time (DELAY SYNC, TEMPO SYNC and TIME TAP set it from the song), FEEDBACK the "
     u"repeats, WET the level.\n\nDIFFUSION smears the echoes, INVERT flips their phase. TREBLE and BASS shape them; "
     u"MODULATION RATE and MODULATION DEPTH add movement.",
     false},
    {94000,
     u"A grain delay: the echoes are cut into small grains that can be shifted in pitch, reversed, scattered and "
     u"frozen, from shimmering pads to glitchy textures.\n\nSIZE sets the grain length, DENSITY how many overlap, "
     u"JITTER how randomly they are placed. PITCH and FINETUNE shift them; REVERSE plays them backwards. FREEZE "
     u"holds what is in the buffer.\n\nSPACE sets the delay time (SYNC locks it to the tempo), MODULATION adds "
     u"movement, DRIVE saturation. LOCUT and HICUT shape the grains, MIX sets the level.",
     false},
    {95000,
     u"A shimmering reverb that adds octaves to its tail, for huge, organ-like ambient washes.\n\nSIZE sets the "
     u"size of the space, DAMP how fast the highs die away, WETLEVEL and DRYWET the balance.\n\nEQ and BASSTRAP "
     u"shape the tone, WIDTH the stereo width. FREEZE holds the tail; SOURCE chooses what feeds the octaves.",
     false},
    {97000,
     u"An icy, bright reverb with a long, shimmering tail, for atmospheric clean sounds.\n\nSIZE sets the space, ICE "
     u"the amount of glassy shimmer, COLOR the tone. MIX sets the balance with the dry signal; MUTE lets the tail "
     u"ring out.",
     false},
    {98000,
     u"A stereo dual delay: two independent echo lines, left and right, with pre-delays and cross feedback, for wide "
     u"ping-pong patterns.\n\nTIME, LEVEL and FEEDBACK of each side set its echo time, level and repeats; PREDELAY "
     u"sets the gap before its first echo. The SYNC switches lock the times to the song, TIME TAP sets them by "
     u"tapping.\n\nCROSS-FEEDBACK sends echoes from side to side, WIDTH sets the stereo width, MIX the level.",
     false},
    // Tools.
    {53000,
     u"A loop recorder: record a phrase, play it back in a loop and add layers over it, with undo. A rack holds one "
     u"loop machine.\n\nREC/PLAY/DUB records, then plays, then overdubs; STOP/NEW stops, and a second press clears "
     u"the loop. UNDO and REDO take back and restore the last layer.\n\nRECORD VOLUME and PLAYBACK VOLUME set the "
     u"levels, REVERSE plays the loop backwards, MULTIPLY OVERDUB lengthens it as you overdub. SYNC follows the "
     u"song's tempo.",
     false},
    {7000,
     u"A split: divides the signal into two lanes, A and B, which run side by side and are mixed again at the "
     u"split's end.\n\nDrop components into each lane; the mixer at the end sets the level and the pan of both "
     u"lanes. Use it for two amps at once, or a dry and a wet path.",
     false},
    {50000,
     u"A crossover: splits the signal by frequency into a low and a high lane, each with its own components, mixed "
     u"again at the end.\n\nSet the crossover frequency where the lanes part; put a distortion on the highs only, "
     u"or keep the lows clean and tight.",
     false},
    {90000,
     u"A container: holds a chain of components of its own that can be switched, saved and loaded as one.\n\nDrop "
     u"components into it, and set its knobs to control the parameters inside.",
     false},
    {93000,
     u"A track mixer: several parallel chains of components, each on its own mixer channel, for building layered "
     u"sounds.\n\nDrop components into each track; each channel's fader, pan, mute and solo set how its track sits "
     u"in the mix.",
     false},
    // Modifiers.
    {59000,
     u"The term LFO (Low Frequency Oscillator) refers to a periodic waveform at a subsonic rate. Drag its output "
     u"onto any knob of the rack to move that knob in a regular rhythm.\n\nWAVEFORM chooses the shape, RATE the "
     u"speed (TEMPO SYNC locks it to the song).\n\nPHASE OFFSET shifts the wave, AMPLITUDE OFFSET its middle. "
     u"TRIGGER restarts it; AUTO TRIGGER restarts it with every note. MODDEEPTH 1 to 4 set how far each connected "
     u"knob moves.",
     false},
    {57000,
     u"An envelope: a curve of points you draw that moves any knob of the rack over time, started by a note or "
     u"running as a loop.\n\nDraw and drag the points in the display. LOOP ON/OFF repeats the curve, TEMPO SYNC "
     u"sets its time in beats.\n\nTRIGGER ENVELOPE starts it, AUTO TRIGGER starts it with every note, RESPECT "
     u"RELEASE lets it fall back when the note ends. MODDEEPTH 1 to 4 set how far each connected knob moves.",
     false},
    {61000,
     u"A step sequencer: up to sixteen steps that move a knob of the rack in rhythm with the song, for gated and "
     u"stepped effects.\n\nSTEP 1 to STEP 16 set each step's value, NUM STEPS how many are played. The note values "
     u"(4TH, 8TH, 16TH, 32TH) set the step length, NOTELENGTH how long each step holds.\n\nWIDTH, ATTACK, DECAY "
     u"and LEGATO shape each step; OFFSET shifts them all. MODDEEPTH 1 to 4 set how far each connected knob moves.",
     false},
    {68000,
     u"An analogue-style sequencer: sixteen steps of values that glide from one to the next, for sweeping filter "
     u"and pitch patterns.\n\nSTEP 1 to STEP 16 set the values, NUM STEPS how many are played. The note values "
     u"(4TH, 8TH, 16TH, 32TH) and NOTELENGTH set the timing.\n\nSLIDE sets how smoothly the values glide. "
     u"MODDEEPTH 1 to 4 set how far each connected knob moves.",
     false},
    {58000,
     u"An input follower: turns how hard you play into a control signal that moves any knob of the rack, opening a "
     u"filter or raising a level as you dig in.\n\nVOLUME sets the sensitivity, OFFSET the starting point. ATTACK "
     u"and DECAY set how fast it follows your playing. MODDEEPTH 1 to 4 set how far each connected knob moves.",
     false},
};

// Builds the lookup table on first use and returns the same one from then on. Because it is a
// local static, nothing is built until a description is asked for, and it does not depend on the
// order in which other files initialise their globals. The price is that the first lookup copies
// all the texts; later ones only search. A change to kEntries therefore needs no further
// registration.
const std::map<int, std::u16string>& Descriptions() {
    // The lambda is called on the spot, which lets the map be filled row by row and still be const
    // afterwards. The language runs this initialiser once, even if two threads arrive together. It
    // must not call Descriptions or FindDescription itself, as entering the initialisation of the
    // same static again is undefined.
    static const std::map<int, std::u16string> table = [] {
        // Maps a type id to its finished text. The strings are owned here, unlike the views in
        // kEntries, because some are longer than any single literal: they join a row's text with
        // the shared section.
        std::map<int, std::u16string> t;
        // A single pass over the constant rows, by reference. Since emplace does not replace an
        // entry, the row order would matter only if an id occurred twice.
        for (const Entry& e : kEntries) {
            // A modifiable copy, since the view in the row cannot be extended. The conversion from
            // a view to a string is explicit in the standard library, hence the constructor call.
            std::u16string text(e.text);
            // The shared section begins with \n\n, so it follows as a paragraph of its own without
            // any separator added here. For 81000 the result is the row's text, a blank line, then
            // the VARIAC paragraph and the STEREO one; for 49000, marked false, the row's text
            // stays as it is. The test for an empty text keeps a row without words from showing
            // the power section alone, with nothing to say which amplifier it is about.
            if (e.tubeHead && !text.empty()) text += kPowerSection;
            // The finished string is moved into the map, which spares a second copy of a long
            // text; text must not be read after this line, and the next round makes a new one. If
            // the id is already present, the map stays as it was.
            t.emplace(e.typeId, std::move(text));
        }
        // The local map is handed over to the static by elision or move, so the strings are not
        // copied again.
        return t;
    }();
    // Returned as a const reference: callers share the one table and cannot change it.
    // FindDescription relies on both, because it gives out pointers to the strings inside.
    return table;
}

} // namespace

// Defined here rather than with the rest of ComponentBoxInfo because the table is private to this
// file's unnamed namespace. ShowDescription is its user in the panel: a null result makes it clear
// both the title and the description. The function is static and touches no control, so it can be
// asked whether a type has a text without a panel being open.
const std::u16string* ComponentBoxInfo::FindDescription(int typeId) {
    // The & matters. With plain auto the whole map would be copied on each call, and the pointer
    // returned below would refer to a string in that copy, destroyed when the function ends.
    const auto& table = Descriptions();
    // find leaves the table as it is when the id is unknown. The index operator would not do: it
    // inserts a missing key and is not available on a const map.
    auto it = table.find(typeId);
    // The pointer leads to the string stored in the static map. The table is not changed once it
    // is built, so the pointer stays valid until the program's statics are destroyed; the caller
    // may keep it but must not delete it. For example, 28000 gives the flanger's text, while
    // 12345, which has no row, reaches end() and gives null.
    return it != table.end() ? &it->second : nullptr;
}

} // namespace MV::TAV::GUI
