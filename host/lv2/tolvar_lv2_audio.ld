/* The code a block of the rack runs, laid out at the front of the module's code from a page boundary on. Left to the
   link, the audio thread's functions lie wherever their objects fall, and the cost of a block moves by a few per cent
   with an unrelated change anywhere in the module, as the instruction cache and the branch predictors see other
   addresses. Here an edit elsewhere moves none of these functions, and neither does the size of the import table before
   them; an edit to one of them moves only those after it in this list.

   The list is the module's functions that the empty rack runs in the host's run call, most executed instructions
   first, down to one in ten thousand of the call's total: a callgrind profile of the peer benchmark's empty rack,
   collected only inside the run call (--toggle-collect on the adapter's Run) with --demangle=no. A function missing
   from it, or one whose name has changed, is placed with the rest of the code: the list decides where code lies,
   never what it does. The libraries these functions come from are built with a section per function
   (host/CMakeLists.txt).

   After them come the functions that each other row of the peer benchmark runs beyond these (an amplifier with its
   cabinet, an effect, the full rack), one row's together, rows in the benchmark's order, each row's most executed
   first down to one in ten thousand of that row's instructions; a function that an earlier entry places is not listed
   again. tools/layout/audio_layout.py profiles the rows and writes that part, leaving the empty rack's as it stands.
   The rows' part begins 0xbd0 bytes into a page (16 past a cache line), where they were measured, whatever the empty
   rack's part holds: an edit to those functions moves none of the rows' (a shift of 48 bytes costs the Plex's row
   3 %).

   The adapter's run call, the list's second function, is the one most often edited; the functions after it begin on
   the next page, so that an edit to it moves none of them. Measured against their lying straight after it: the
   stereo empty rack 2-3 % less time, the mono one 1-2 %, the other rows as they were. */
SECTIONS
{
  .text.audio_thread ALIGN(4096) :
  {
    /* void MV::DSP::VectorDispatch::WideUnfused<MV::DSP::NoiseReduction>(MV::DSP::NoiseReduction&, floa... */
    *(.text._ZN2MV3DSP14VectorDispatch11WideUnfusedINS0_14NoiseReductionEEEvRT_PKPKfPKPfi)
    /* MV::HOST::(anonymous namespace)::Plugin::Run(unsigned int) */
    *(.text._ZN2MV4HOST12_GLOBAL__N_16Plugin3RunEj)
    /* The rest of the empty rack's functions from the next page on, whatever the adapter's run call holds. */
    . = ALIGN(4096);
    /* MV::TAV::AUDIO::Rack::Process(float const* const*, int, float* const*, int, int, int, long, float) */
    *(.text._ZN2MV3TAV5AUDIO4Rack7ProcessEPKPKfiPKPfiiilf)
    /* MV::TAV::AUDIO::ComponentChainUnit::RunProcess(float* const*, int, int) */
    *(.text._ZN2MV3TAV5AUDIO18ComponentChainUnit10RunProcessEPKPfii)
    /* MV::TAV::AUDIO::Rack::RunSegment(MV::TAV::AUDIO::ProcessingChain*, int, int) */
    *(.text._ZN2MV3TAV5AUDIO4Rack10RunSegmentEPNS1_15ProcessingChainEii)
    /* MV::TAV::AUDIO::ComponentChainUnit::RunControl() */
    *(.text._ZN2MV3TAV5AUDIO18ComponentChainUnit10RunControlEv)
    /* MV::TAV::AUDIO::Detail::BoundSamplesWide(float*, float const*, int, float) */
    *(.text._ZN2MV3TAV5AUDIO6Detail16BoundSamplesWideEPfPKfif)
    /* float MV::TAV::COMP::(anonymous namespace)::AddClickWide<true>(float const*, float const*, float ... */
    *(.text._ZN2MV3TAV4COMP12_GLOBAL__N_112AddClickWideILb1EEEfPKfS5_S5_S5_PfS6_i.constprop.0)
    /* void MV::TAV::COMP::(anonymous namespace)::MixWithItselfWide<true>(float*, float*, float, int) */
    *(.text._ZN2MV3TAV4COMP12_GLOBAL__N_117MixWithItselfWideILb1EEEvPfS4_fi)
    /* MV::TAV::COMP::AudioOutAudioData::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3TAV4COMP17AudioOutAudioData7ProcessEPKPKfPKPfi)
    /* MV::TAV::COMP::ComponentAudioBase::Publish(bool) */
    *(.text._ZN2MV3TAV4COMP18ComponentAudioBase7PublishEb)
    /* MV::TAV::COMP::AudioInAudioData::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3TAV4COMP16AudioInAudioData7ProcessEPKPKfPKPfi)
    /* MV::TAV::AUDIO::TolvarAudioClassTV::Render(float const* const*, float* const*, int, std::span<MV:... */
    *(.text._ZN2MV3TAV5AUDIO18TolvarAudioClassTV6RenderEPKPKfPKPfiSt4spanIKNS_2AB15InstrumentEventELm18446744073709551615EERKNS_3DSP13TransportInfoE)
    /* MV::TAV::AUDIO::Detail::BoundPairWide(float*, float*, float const*, float const*, int, float) */
    *(.text._ZN2MV3TAV5AUDIO6Detail13BoundPairWideEPfS3_PKfS5_if)
    /* MV::TAV::COMP::(anonymous namespace)::RouteSettledLeftWide(float const*, float const*, float*, fl... */
    *(.text._ZN2MV3TAV4COMP12_GLOBAL__N_120RouteSettledLeftWideEPKfS4_Pfffi)
    /* MV::TAV::AUDIO::TolvarAudioClassTV::RunSubBlocks(float const* const*, float* const*, int, int, st... */
    *(.text._ZN2MV3TAV5AUDIO18TolvarAudioClassTV12RunSubBlocksEPKPKfPKPfiiSt4spanIKNS_2AB15InstrumentEventELm18446744073709551615EEf)
    /* MV::DSP::TimeInfoDispatcher::KeepUnheard(MV::DSP::TimeInfoListener const*, bool, double, double) */
    *(.text._ZN2MV3DSP18TimeInfoDispatcher11KeepUnheardEPKNS0_16TimeInfoListenerEbdd)
    /* MV::TAV::AUDIO::Rack::PublishTransport(MV::TAV::AUDIO::ProcessingChain*) */
    *(.text._ZN2MV3TAV5AUDIO4Rack16PublishTransportEPNS1_15ProcessingChainE)
    /* MV::TAV::COMP::ComponentAudioBase::AfterBlock() */
    *(.text._ZN2MV3TAV4COMP18ComponentAudioBase10AfterBlockEv)
    /* MV::TAV::AUDIO::Detail::BoundSamplesTwiceWide(float*, float*, float const*, int, float) */
    *(.text._ZN2MV3TAV5AUDIO6Detail21BoundSamplesTwiceWideEPfS3_PKfif)
    /* MV::DSP::NoiseGate::FollowHold(float const*, float const*, int, int, float) */
    *(.text._ZN2MV3DSP9NoiseGate10FollowHoldEPKfS3_iif)
    /* MV::TAV::COMP::ComponentAudioBase::PublishControlStep() */
    *(.text._ZN2MV3TAV4COMP18ComponentAudioBase18PublishControlStepEv)
    /* bool MV::DSP::(anonymous namespace)::AnyOnSideWide<true>(float const*, float const*, int, float) */
    *(.text._ZN2MV3DSP12_GLOBAL__N_113AnyOnSideWideILb1EEEbPKfS4_if)
    /* non-virtual thunk to MV::TAV::COMP::MetronomAudioData::ReadClock(MV::DSP::TransportInfo const&, M... */
    *(.text._ZThn24_NK2MV3TAV4COMP17MetronomAudioData9ReadClockERKNS_3DSP13TransportInfoERNS0_5AUDIO14TransportClock7ReadingE)
    /* MV::TAV::COMP::ContainerAudioData::PassThrough(float* const*, int) */
    *(.text._ZN2MV3TAV4COMP18ContainerAudioData11PassThroughEPKPfi)
    /* MV::TAV::COMP::MetronomAudioData::RenderPieces(float* const*, int) */
    *(.text._ZN2MV3TAV4COMP17MetronomAudioData12RenderPiecesEPKPfi)
    /* MV::TAV::COMP::MetronomAU::ProcessMetronom(MV::TAV::COMP::ComponentAudioBase&, float* const*, int... */
    *(.text._ZN2MV3TAV4COMP10MetronomAU15ProcessMetronomERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::TAV::AUDIO::(anonymous namespace)::RoutedStep::RunProcess(float* const*, int, int) */
    *(.text._ZN2MV3TAV5AUDIO12_GLOBAL__N_110RoutedStep10RunProcessEPKPfii)
    /* MV::TAV::COMP::MVRemoteAudio::DisplaysMayHaveChanged() */
    *(.text._ZN2MV3TAV4COMP13MVRemoteAudio22DisplaysMayHaveChangedEv)
    /* MV::DSP::NoiseReduction::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP14NoiseReduction7ProcessEPKPKfPKPfi)
    /* MV::DSP::NoiseGate::Detect(float const* const*, int) */
    *(.text._ZN2MV3DSP9NoiseGate6DetectEPKPKfi)
    /* MV::MEDIA::TapeDeckBase::HandleRequests() */
    *(.text._ZN2MV5MEDIA12TapeDeckBase14HandleRequestsEv)
    /* MV::TAV::AUDIO::TolvarAudioClassTV::UpdatePlayMode(int) */
    *(.text._ZN2MV3TAV5AUDIO18TolvarAudioClassTV14UpdatePlayModeEi)
    /* MV::TAV::COMP::AudioOutComponentAU::ProcessWithClick(MV::TAV::COMP::ComponentAudioBase&, float* c... */
    *(.text._ZN2MV3TAV4COMP19AudioOutComponentAU16ProcessWithClickERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::DSP::TavLimiter::ProcessControl() */
    *(.text._ZN2MV3DSP10TavLimiter14ProcessControlEv)
    /* MV::TAV::COMP::MetronomAudioData::AdvanceClock(int) */
    *(.text._ZN2MV3TAV4COMP17MetronomAudioData12AdvanceClockEi)
    /* MV::DSP::Detail::PeakOfWide(float const*, int) */
    *(.text._ZN2MV3DSP6Detail10PeakOfWideEPKfi)
    /* MV::TAV::AUDIO::DatabaseRackModel::OutputMeter::RunProcess(float* const*, int, int) */
    *(.text._ZN2MV3TAV5AUDIO17DatabaseRackModel11OutputMeter10RunProcessEPKPfii)
    /* MV::TAV::COMP::PresetVolumeComponentAudioData::Process(float* const*, int) */
    *(.text._ZN2MV3TAV4COMP30PresetVolumeComponentAudioData7ProcessEPKPfi)
    /* MV::TAV::AUDIO::DatabaseRackModel::HasPendingWork() const */
    *(.text._ZNK2MV3TAV5AUDIO17DatabaseRackModel14HasPendingWorkEv)
    /* MV::TAV::AUDIO::Rack::BeginHostBlock(MV::DSP::TransportInfo const&) */
    *(.text._ZN2MV3TAV5AUDIO4Rack14BeginHostBlockERKNS_3DSP13TransportInfoE)
    /* MV::TAV::AUDIO::TolvarAudioClassTV::HasPendingWork() const */
    *(.text._ZNK2MV3TAV5AUDIO18TolvarAudioClassTV14HasPendingWorkEv)
    /* MV::TAV::COMP::AudioInAudioData::ProcessControl() */
    *(.text._ZN2MV3TAV4COMP16AudioInAudioData14ProcessControlEv)
    /* MV::TAV::AUDIO::(anonymous namespace)::RoutedStep::RunControl() */
    *(.text._ZN2MV3TAV5AUDIO12_GLOBAL__N_110RoutedStep10RunControlEv)
    /* MV::TAV::COMP::AudioThread::Scope::Scope() */
    *(.text._ZN2MV3TAV4COMP11AudioThread5ScopeC[12]Ev)
    /* MV::TAV::COMP::StompelControllerAU<MV::TAV::COMP::StompelControllerDSP<(MV::TAV::COMP::StompelGen... */
    *(.text._ZN2MV3TAV4COMP19StompelControllerAUINS1_20StompelControllerDSPILNS1_17StompelGenerationE3EEEL_ZNS1_19kStompel3ParametersEEE22DisplaysMayHaveChangedEv)
    /* MV::TAV::COMP::StompelControllerAU<MV::TAV::COMP::StompelControllerDSP<(MV::TAV::COMP::StompelGen... */
    *(.text._ZN2MV3TAV4COMP19StompelControllerAUINS1_20StompelControllerDSPILNS1_17StompelGenerationE2EEEL_ZNS1_19kStompel2ParametersEEE22DisplaysMayHaveChangedEv)
    /* MV::DSP::NoiseGate::AdvanceAttack(int) */
    *(.text._ZN2MV3DSP9NoiseGate13AdvanceAttackEi)
    /* MV::TAV::COMP::PresetVolumeComponentAU::SeenParameters::Holds(unsigned int, MV::TAV::COMP::Parame... */
    *(.text._ZNK2MV3TAV4COMP23PresetVolumeComponentAU14SeenParameters5HoldsEjPKNS1_13ParameterBaseES6_)
    /* MV::TAV::AUDIO::DatabaseRackModel::ModulationStage::RunControl() */
    *(.text._ZN2MV3TAV5AUDIO17DatabaseRackModel15ModulationStage10RunControlEv)
    /* MV::TAV::COMP::AudioInComponentAU::DisplaysMayHaveChanged() */
    *(.text._ZN2MV3TAV4COMP18AudioInComponentAU22DisplaysMayHaveChangedEv)
    /* MV::TAV::COMP::TapeDeckUnit<MV::TAV::COMP::TapeDeck2AudioData, MV::TAV::COMP::kTapeDeck2Parameter... */
    *(.text._ZN2MV3TAV4COMP12TapeDeckUnitINS1_18TapeDeck2AudioDataEL_ZNS1_20kTapeDeck2ParametersEEE22DisplaysMayHaveChangedEv)
    /* MV::TAV::COMP::TapeDeckUnit<MV::TAV::COMP::TapeDeck1AudioData, MV::TAV::COMP::kTapeDeck1Parameter... */
    *(.text._ZN2MV3TAV4COMP12TapeDeckUnitINS1_18TapeDeck1AudioDataEL_ZNS1_20kTapeDeck1ParametersEEE22DisplaysMayHaveChangedEv)
    /* MV::TAV::COMP::TapeDeck2AudioData::IdleInRack() const */
    *(.text._ZNK2MV3TAV4COMP18TapeDeck2AudioData10IdleInRackEv)
    /* MV::TAV::COMP::AudioOutComponentAU::DisplaysMayHaveChanged() */
    *(.text._ZN2MV3TAV4COMP19AudioOutComponentAU22DisplaysMayHaveChangedEv)
    /* MV::TAV::COMP::ComponentAudio<MV::TAV::COMP::AudioInAudioData>::ProcessPlain(MV::TAV::COMP::Compo... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS1_16AudioInAudioDataEE12ProcessPlainERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::TAV::COMP::AmpAnalyserAU::ProcessAnalyser(MV::TAV::COMP::ComponentAudioBase&, float* const*, ... */
    *(.text._ZN2MV3TAV4COMP13AmpAnalyserAU15ProcessAnalyserERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::TAV::COMP::AmpAnalyserAudioData::ProcessControl() */
    *(.text._ZN2MV3TAV4COMP20AmpAnalyserAudioData14ProcessControlEv)
    /* MV::TAV::COMP::TapeDeck1AU::ProcessStepIdle() */
    *(.text._ZN2MV3TAV4COMP11TapeDeck1AU15ProcessStepIdleEv)
    /* MV::TAV::COMP::PresetVolumeComponentAU::ControlVolume(MV::TAV::COMP::ComponentAudioBase&) */
    *(.text._ZN2MV3TAV4COMP23PresetVolumeComponentAU13ControlVolumeERNS1_18ComponentAudioBaseE)
    /* MV::DSP::NoiseGate::ProcessControl() */
    *(.text._ZN2MV3DSP9NoiseGate14ProcessControlEv)
    /* MV::TAV::COMP::PresetVolumeComponentAudioData::ProcessControl() */
    *(.text._ZN2MV3TAV4COMP30PresetVolumeComponentAudioData14ProcessControlEv)
    /* MV::GP::ReadPerformanceCounter() */
    *(.text._ZN2MV2GP22ReadPerformanceCounterEv)
    /* MV::TAV::COMP::MetronomAU::DisplaysMayHaveChanged() */
    *(.text._ZN2MV3TAV4COMP10MetronomAU22DisplaysMayHaveChangedEv)
    /* MV::TAV::COMP::ComponentAudio<MV::TAV::COMP::ContainerAudioData>::ControlPlain(MV::TAV::COMP::Com... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS1_18ContainerAudioDataEE12ControlPlainERNS1_18ComponentAudioBaseE)
    /* MV::DSP::HasThirtyTwoVectorRegisters() */
    *(.text._ZN2MV3DSP27HasThirtyTwoVectorRegistersEv)
    /* MV::TAV::COMP::PresetVolumeComponentAU::ProcessVolume(MV::TAV::COMP::ComponentAudioBase&, float* ... */
    *(.text._ZN2MV3TAV4COMP23PresetVolumeComponentAU13ProcessVolumeERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::TAV::COMP::ComponentContainerAudio::Pass(MV::TAV::COMP::ComponentAudioBase&, float* const*, i... */
    *(.text._ZN2MV3TAV4COMP23ComponentContainerAudio4PassERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::DSP::TavLimiter::displayLimitingLamp() const */
    *(.text._ZNK2MV3DSP10TavLimiter19displayLimitingLampEv)
    /* MV::TAV::COMP::AudioInAudioData::displayGateLamp() const */
    *(.text._ZNK2MV3TAV4COMP16AudioInAudioData15displayGateLampEv)
    /* MV::GP::AtomicStack::LooksEmpty() const */
    *(.text._ZNK2MV2GP11AtomicStack10LooksEmptyEv)
    /* MV::TAV::AUDIO::DatabaseRackModel::OutputMeter::RunControl() */
    *(.text._ZN2MV3TAV5AUDIO17DatabaseRackModel11OutputMeter10RunControlEv)
    /* MV::TAV::COMP::AudioOutAudioData::ProcessControl() */
    *(.text._ZN2MV3TAV4COMP17AudioOutAudioData14ProcessControlEv)
    /* MV::TAV::COMP::StompelManagerAU::DisplaysMayHaveChanged() */
    *(.text._ZN2MV3TAV4COMP16StompelManagerAU22DisplaysMayHaveChangedEv)
    /* MV::DSP::PeakOf(float const*, int) */
    *(.text._ZN2MV3DSP6PeakOfEPKfi)
    /* MV::TAV::COMP::TapeDeck2AU::ProcessStepIdle() */
    *(.text._ZN2MV3TAV4COMP11TapeDeck2AU15ProcessStepIdleEv)
    /* MV::TAV::COMP::PresetVolumeComponentAudioData::ProcessLearningOrMeasured(float* const*, int) */
    *(.text._ZN2MV3TAV4COMP30PresetVolumeComponentAudioData25ProcessLearningOrMeasuredEPKPfi)
    /* MV::TAV::AUDIO::TolvarAudioClassTV::GetLatency() const */
    *(.text._ZNK2MV3TAV5AUDIO18TolvarAudioClassTV10GetLatencyEv)
    /* MV::TAV::AUDIO::ComponentChainUnit::GetTimeInfoListener() const */
    *(.text._ZNK2MV3TAV5AUDIO18ComponentChainUnit19GetTimeInfoListenerEv)
    /* MV::TAV::COMP::Stompel2Interface::ProcessPedal() */
    *(.text._ZN2MV3TAV4COMP17Stompel2Interface12ProcessPedalEv)
    /* MV::TAV::COMP::StompelManagerAU::ControlPedal(MV::TAV::COMP::ComponentAudioBase&) */
    *(.text._ZN2MV3TAV4COMP16StompelManagerAU12ControlPedalERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::MVRemoteAudio::ProcessStepIdle() */
    *(.text._ZN2MV3TAV4COMP13MVRemoteAudio15ProcessStepIdleEv)
    /* MV::TAV::DB::ModulationDatabase::ApplyModulation() */
    *(.text._ZN2MV3TAV2DB18ModulationDatabase15ApplyModulationEv)
    /* MV::TAV::DB::UIDatabase::RaisePeak(int, float) */
    *(.text._ZN2MV3TAV2DB10UIDatabase9RaisePeakEif)
    /* MV::DSP::NoiseReduction::ProcessControl() */
    *(.text._ZN2MV3DSP14NoiseReduction14ProcessControlEv)
    /* MV::TAV::COMP::ComponentAudio<MV::TAV::COMP::AmpAnalyserAudioData>::ControlPlain(MV::TAV::COMP::C... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS1_20AmpAnalyserAudioDataEE12ControlPlainERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudio<MV::TAV::COMP::TapeDeck2AudioData>::ControlPlain(MV::TAV::COMP::Com... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS1_18TapeDeck2AudioDataEE12ControlPlainERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudio<MV::TAV::COMP::TapeDeck1AudioData>::ControlPlain(MV::TAV::COMP::Com... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS1_18TapeDeck1AudioDataEE12ControlPlainERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudio<MV::TAV::COMP::AudioOutAudioData>::ControlPlain(MV::TAV::COMP::Comp... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS1_17AudioOutAudioDataEE12ControlPlainERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudio<MV::TAV::COMP::AudioInAudioData>::ControlPlain(MV::TAV::COMP::Compo... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS1_16AudioInAudioDataEE12ControlPlainERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudio<MV::TAV::COMP::TunerAudioData>::ControlPlain(MV::TAV::COMP::Compone... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS1_14TunerAudioDataEE12ControlPlainERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudio<MV::TAV::COMP::MVRemoteDSP>::ControlPlain(MV::TAV::COMP::ComponentA... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS1_11MVRemoteDSPEE12ControlPlainERNS1_18ComponentAudioBaseE)
    /* What each other row of the peer benchmark runs beyond the functions above, row by row. */
    . = ALIGN(4096) + 0xbd0;
    /* row: Lead 800 with its cabinet */
    /* void MV::DSP::VectorDispatch::Wide<MV::DSP::TavJCM>(MV::DSP::TavJCM&, float const* const*, float*... */
    *(.text._ZN2MV3DSP14VectorDispatch4WideINS0_6TavJCMEEEvRT_PKPKfPKPfi)
    /* MV::DSP::Convolver::RunWide(float const*, float*, float*, int) */
    *(.text._ZN2MV3DSP9Convolver7RunWideEPKfPfS4_i)
    /* MV::DSP::EQ_Shelf::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP8EQ_Shelf7ProcessEPKPKfPKPfi)
    /* MV::DSP::ConvolutionCabBase::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP18ConvolutionCabBase7ProcessEPKPKfPKPfi)
    /* MV::DSP::ConvolutionCabBase::TrackPeaks(float const*, float const*, int) */
    *(.text._ZN2MV3DSP18ConvolutionCabBase10TrackPeaksEPKfS3_i)
    /* MV::TAV::COMP::ComponentAudioBase::PullDisplays() */
    *(.text._ZN2MV3TAV4COMP18ComponentAudioBase12PullDisplaysEv)
    /* MV::DSP::Convolver::Process(float const*, float* const*, int) */
    *(.text._ZN2MV3DSP9Convolver7ProcessEPKfPKPfi)
    /* MV::DSP::ConvolutionCabBase::RunPair(MV::DSP::ConvolutionCabBase::Pair&, float const*, float cons... */
    *(.text._ZN2MV3DSP18ConvolutionCabBase7RunPairERNS1_4PairEPKfS5_PfS6_i)
    /* MV::DSP::ConvolutionCabBase::ProcessControl() */
    *(.text._ZN2MV3DSP18ConvolutionCabBase14ProcessControlEv)
    /* row: Lead 800, cabinet off */
    /* row: Ultrasonic with its cabinet */
    /* void MV::DSP::VectorDispatch::WideUnfused<MV::DSP::TavUeberschall>(MV::DSP::TavUeberschall&, floa... */
    *(.text._ZN2MV3DSP14VectorDispatch11WideUnfusedINS0_14TavUeberschallEEEvRT_PKPKfPKPfi)
    /* MV::DSP::TavUeberschall::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP14TavUeberschall7ProcessEPKPKfPKPfi)
    /* MV::DSP::Air::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP3Air7ProcessEPKPKfPKPfi)
    /* MV::TAV::COMP::ConvolutionCabinetAudio<MV::TAV::COMP::MatchedCabinetModel, MV::TAV::COMP::kOrigin... */
    *(.text._ZN2MV3TAV4COMP23ConvolutionCabinetAudioINS1_19MatchedCabinetModelEL_ZNS1_26kOriginalCabinetParametersEEE18ConvolutionControlERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudioAmpStereo<MV::DSP::TavUeberschall, MV::TAV::COMP::kUltraschallParame... */
    *(.text._ZN2MV3TAV4COMP23ComponentAudioAmpStereoINS_3DSP14TavUeberschallEL_ZNS1_22kUltraschallParametersEEE10ControlAmpERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudioStereo<MV::DSP::TavUeberschall>::ProcessStereo(MV::TAV::COMP::Compon... */
    *(.text._ZN2MV3TAV4COMP20ComponentAudioStereoINS_3DSP14TavUeberschallEE13ProcessStereoERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::TAV::COMP::RowAdaptor<float, MV::TAV::COMP::MonoTarget<MV::TAV::COMP::MatchedCabinetModel>, M... */
    *(.text._ZN2MV3TAV4COMP10RowAdaptorIfNS1_10MonoTargetINS1_19MatchedCabinetModelEEES4_E4PullERNS_3DSP10EffectBaseE)
    /* row: Tweedman with its cabinet */
    /* void MV::DSP::VectorDispatch::Wide<MV::DSP::TavBassman>(MV::DSP::TavBassman&, float const* const*... */
    *(.text._ZN2MV3DSP14VectorDispatch4WideINS0_10TavBassmanEEEvRT_PKPKfPKPfi)
    /* row: Citrus with its cabinet */
    /* void MV::DSP::VectorDispatch::WideUnfused<MV::DSP::TavOrange>(MV::DSP::TavOrange&, float const* c... */
    *(.text._ZN2MV3DSP14VectorDispatch11WideUnfusedINS0_9TavOrangeEEEvRT_PKPKfPKPfi)
    /* MV::DSP::TavOrange::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP9TavOrange7ProcessEPKPKfPKPfi)
    /* MV::TAV::COMP::ComponentAudioStereo<MV::DSP::TavOrange>::ProcessStereo(MV::TAV::COMP::ComponentAu... */
    *(.text._ZN2MV3TAV4COMP20ComponentAudioStereoINS_3DSP9TavOrangeEE13ProcessStereoERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::DSP::EffectBaseStereo<MV::DSP::TavOrange>::ProcessControl() */
    *(.text._ZN2MV3DSP16EffectBaseStereoINS0_9TavOrangeEE14ProcessControlEv)
    /* row: Hot Plex with its cabinet */
    /* void MV::DSP::VectorDispatch::WideUnfused<MV::DSP::TavModPlexi>(MV::DSP::TavModPlexi&, float cons... */
    *(.text._ZN2MV3DSP14VectorDispatch11WideUnfusedINS0_11TavModPlexiEEEvRT_PKPKfPKPfi)
    /* MV::DSP::TavModPlexi::LoadRest() */
    *(.text._ZN2MV3DSP11TavModPlexi8LoadRestEv)
    /* MV::TAV::COMP::ComponentAudioAmpStereo<MV::DSP::TavModPlexi, MV::TAV::COMP::kHotPlexiParameters>:... */
    *(.text._ZN2MV3TAV4COMP23ComponentAudioAmpStereoINS_3DSP11TavModPlexiEL_ZNS1_19kHotPlexiParametersEEE10ControlAmpERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudioStereo<MV::DSP::TavModPlexi>::ProcessStereo(MV::TAV::COMP::Component... */
    *(.text._ZN2MV3TAV4COMP20ComponentAudioStereoINS_3DSP11TavModPlexiEE13ProcessStereoERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::DSP::TavModPlexi::ProcessControl() */
    *(.text._ZN2MV3DSP11TavModPlexi14ProcessControlEv)
    /* row: Plex with its cabinet */
    /* void MV::DSP::VectorDispatch::WideUnfused<MV::DSP::TavPlexi>(MV::DSP::TavPlexi&, float const* con... */
    *(.text._ZN2MV3DSP14VectorDispatch11WideUnfusedINS0_8TavPlexiEEEvRT_PKPKfPKPfi)
    /* MV::TAV::COMP::ComponentAudioAmpStereo<MV::DSP::TavPlexi, MV::TAV::COMP::kPlexiParameters>::Contr... */
    *(.text._ZN2MV3TAV4COMP23ComponentAudioAmpStereoINS_3DSP8TavPlexiEL_ZNS1_16kPlexiParametersEEE10ControlAmpERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudioStereo<MV::DSP::TavPlexi>::ProcessStereo(MV::TAV::COMP::ComponentAud... */
    *(.text._ZN2MV3TAV4COMP20ComponentAudioStereoINS_3DSP8TavPlexiEE13ProcessStereoERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* row: Zodivezar with its cabinet */
    /* void MV::DSP::VectorDispatch::WideUnfused<MV::DSP::TavRectifier>(MV::DSP::TavRectifier&, float co... */
    *(.text._ZN2MV3DSP14VectorDispatch11WideUnfusedINS0_12TavRectifierEEEvRT_PKPKfPKPfi)
    /* MV::DSP::TavRectifier::SettleSupply() */
    *(.text._ZN2MV3DSP12TavRectifier12SettleSupplyEv)
    /* MV::DSP::TavRectifier::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP12TavRectifier7ProcessEPKPKfPKPfi)
    /* MV::TAV::COMP::ComponentAudioAmpStereo<MV::DSP::TavRectifier, MV::TAV::COMP::kRectifierParameters... */
    *(.text._ZN2MV3TAV4COMP23ComponentAudioAmpStereoINS_3DSP12TavRectifierEL_ZNS1_20kRectifierParametersEEE10ControlAmpERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudioStereo<MV::DSP::TavRectifier>::ProcessStereo(MV::TAV::COMP::Componen... */
    *(.text._ZN2MV3TAV4COMP20ComponentAudioStereoINS_3DSP12TavRectifierEE13ProcessStereoERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* row: Jump with its cabinet */
    /* void MV::DSP::VectorDispatch::WideUnfused<MV::DSP::TavJCMmk2>(MV::DSP::TavJCMmk2&, float const* c... */
    *(.text._ZN2MV3DSP14VectorDispatch11WideUnfusedINS0_9TavJCMmk2EEEvRT_PKPKfPKPfi)
    /* MV::DSP::TavJCMmk2::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP9TavJCMmk27ProcessEPKPKfPKPfi)
    /* MV::TAV::COMP::ComponentAudioAmpStereo<MV::DSP::TavJCMmk2, MV::TAV::COMP::kLead800MK2Parameters>:... */
    *(.text._ZN2MV3TAV4COMP23ComponentAudioAmpStereoINS_3DSP9TavJCMmk2EL_ZNS1_21kLead800MK2ParametersEEE10ControlAmpERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudioStereo<MV::DSP::TavJCMmk2>::ProcessStereo(MV::TAV::COMP::ComponentAu... */
    *(.text._ZN2MV3TAV4COMP20ComponentAudioStereoINS_3DSP9TavJCMmk2EE13ProcessStereoERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::DSP::TavJCMmk2::ProcessControl() */
    *(.text._ZN2MV3DSP9TavJCMmk214ProcessControlEv)
    /* row: Brandwerk with its cabinet */
    /* void MV::DSP::VectorDispatch::WideUnfused<MV::DSP::TavRectifierGrWk>(MV::DSP::TavRectifierGrWk&, ... */
    *(.text._ZN2MV3DSP14VectorDispatch11WideUnfusedINS0_16TavRectifierGrWkEEEvRT_PKPKfPKPfi)
    /* MV::DSP::TavRectifierGrWk::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP16TavRectifierGrWk7ProcessEPKPKfPKPfi)
    /* MV::TAV::COMP::ComponentAudioAmpStereo<MV::DSP::TavRectifierGrWk, MV::TAV::COMP::kRectifierGrollw... */
    *(.text._ZN2MV3TAV4COMP23ComponentAudioAmpStereoINS_3DSP16TavRectifierGrWkEL_ZNS1_29kRectifierGrollwerkParametersEEE10ControlAmpERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudioStereo<MV::DSP::TavRectifierGrWk>::ProcessStereo(MV::TAV::COMP::Comp... */
    *(.text._ZN2MV3TAV4COMP20ComponentAudioStereoINS_3DSP16TavRectifierGrWkEE13ProcessStereoERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::DSP::TavRectifierGrWk::ProcessControl() */
    *(.text._ZN2MV3DSP16TavRectifierGrWk14ProcessControlEv)
    /* row: High White with its cabinet */
    /* void MV::DSP::VectorDispatch::WideUnfused<MV::DSP::TavHiWatt>(MV::DSP::TavHiWatt&, float const* c... */
    *(.text._ZN2MV3DSP14VectorDispatch11WideUnfusedINS0_9TavHiWattEEEvRT_PKPKfPKPfi)
    /* MV::TAV::COMP::ComponentAudioStereo<MV::DSP::TavHiWatt>::ProcessStereo(MV::TAV::COMP::ComponentAu... */
    *(.text._ZN2MV3TAV4COMP20ComponentAudioStereoINS_3DSP9TavHiWattEE13ProcessStereoERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::DSP::EffectBaseStereo<MV::DSP::TavHiWatt>::ProcessControl() */
    *(.text._ZN2MV3DSP16EffectBaseStereoINS0_9TavHiWattEE14ProcessControlEv)
    /* row: Tweed Delight with its cabinet */
    /* void MV::DSP::VectorDispatch::WideUnfused<MV::DSP::TavTweedLux>(MV::DSP::TavTweedLux&, float cons... */
    *(.text._ZN2MV3DSP14VectorDispatch11WideUnfusedINS0_11TavTweedLuxEEEvRT_PKPKfPKPfi)
    /* MV::DSP::TavTweedLux::ProcessControl() */
    *(.text._ZN2MV3DSP11TavTweedLux14ProcessControlEv)
    /* MV::TAV::COMP::ComponentAudioAmpStereo<MV::DSP::TavTweedLux, MV::TAV::COMP::kTweedLuxParameters>:... */
    *(.text._ZN2MV3TAV4COMP23ComponentAudioAmpStereoINS_3DSP11TavTweedLuxEL_ZNS1_19kTweedLuxParametersEEE10ControlAmpERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudioStereo<MV::DSP::TavTweedLux>::ProcessStereo(MV::TAV::COMP::Component... */
    *(.text._ZN2MV3TAV4COMP20ComponentAudioStereoINS_3DSP11TavTweedLuxEE13ProcessStereoERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* row: AC Box with its cabinet */
    /* void MV::DSP::VectorDispatch::Wide<MV::DSP::TavAC30>(MV::DSP::TavAC30&, float const* const*, floa... */
    *(.text._ZN2MV3DSP14VectorDispatch4WideINS0_7TavAC30EEEvRT_PKPKfPKPfi)
    /* MV::DSP::TimeInfoDispatcher::Dispatch(MV::DSP::TransportInfo const*) */
    *(.text._ZN2MV3DSP18TimeInfoDispatcher8DispatchEPKNS0_13TransportInfoE)
    /* non-virtual thunk to MV::TAV::COMP::MetronomAudioData::FillClockTransport(MV::DSP::TransportInfo ... */
    *(.text._ZThn24_NK2MV3TAV4COMP17MetronomAudioData18FillClockTransportERKNS_3DSP13TransportInfoERS4_)
    /* row: Twang Reverb with its cabinet */
    /* void MV::DSP::VectorDispatch::Wide<MV::DSP::TavFender>(MV::DSP::TavFender&, float const* const*, ... */
    *(.text._ZN2MV3DSP14VectorDispatch4WideINS0_9TavFenderEEEvRT_PKPKfPKPfi)
    /* row: Jazz Amp with its cabinet */
    /* void MV::DSP::VectorDispatch::WideUnfused<MV::DSP::JazzAmp>(MV::DSP::JazzAmp&, float const* const... */
    *(.text._ZN2MV3DSP14VectorDispatch11WideUnfusedINS0_7JazzAmpEEEvRT_PKPKfPKPfi)
    /* MV::DSP::JazzAmp::ProcessControl() */
    *(.text._ZN2MV3DSP7JazzAmp14ProcessControlEv)
    /* MV::TAV::COMP::ComponentAudioAmpStereo<MV::DSP::JazzAmp, MV::TAV::COMP::kJazzAmpParameters>::Cont... */
    *(.text._ZN2MV3TAV4COMP23ComponentAudioAmpStereoINS_3DSP7JazzAmpEL_ZNS1_18kJazzAmpParametersEEE10ControlAmpERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudioStereo<MV::DSP::JazzAmp>::ProcessStereo(MV::TAV::COMP::ComponentAudi... */
    *(.text._ZN2MV3TAV4COMP20ComponentAudioStereoINS_3DSP7JazzAmpEE13ProcessStereoERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::TAV::COMP::ComponentAudio<MV::TAV::COMP::MatchedCabinetModel>::ProcessPlain(MV::TAV::COMP::Co... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS1_19MatchedCabinetModelEE12ProcessPlainERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::DSP::JazzAmp::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP7JazzAmp7ProcessEPKPKfPKPfi)
    /* MV::DSP::ParamRampGroup<1>::Tick() */
    *(.text._ZN2MV3DSP14ParamRampGroupILi1EE4TickEv)
    /* MV::TAV::COMP::Parameter<float>::PullFromData(MV::DSP::EffectBase&) */
    *(.text._ZN2MV3TAV4COMP9ParameterIfE12PullFromDataERNS_3DSP10EffectBaseE)
    /* MV::TAV::COMP::Parameter<bool>::PullFromData(MV::DSP::EffectBase&) */
    *(.text._ZN2MV3TAV4COMP9ParameterIbE12PullFromDataERNS_3DSP10EffectBaseE)
    /* MV::TAV::COMP::AmpAudioBase::TakePending(int&, MV::DSP::CabinetResponseRecord const*&) */
    *(.text._ZN2MV3TAV4COMP12AmpAudioBase11TakePendingERiRPKNS_3DSP21CabinetResponseRecordE)
    /* row: Bass Pro with its cabinet */
    /* void MV::DSP::VectorDispatch::WideUnfused<MV::DSP::TavSVT>(MV::DSP::TavSVT&, float const* const*,... */
    *(.text._ZN2MV3DSP14VectorDispatch11WideUnfusedINS0_6TavSVTEEEvRT_PKPKfPKPfi)
    /* MV::DSP::TavSVT::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP6TavSVT7ProcessEPKPKfPKPfi)
    /* MV::DSP::TavSVT::ProcessControl() */
    *(.text._ZN2MV3DSP6TavSVT14ProcessControlEv)
    /* MV::TAV::COMP::ComponentAudioAmpStereo<MV::DSP::TavSVT, MV::TAV::COMP::kSVTParameters>::ControlAm... */
    *(.text._ZN2MV3TAV4COMP23ComponentAudioAmpStereoINS_3DSP6TavSVTEL_ZNS1_14kSVTParametersEEE10ControlAmpERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudioStereo<MV::DSP::TavSVT>::ProcessStereo(MV::TAV::COMP::ComponentAudio... */
    *(.text._ZN2MV3TAV4COMP20ComponentAudioStereoINS_3DSP6TavSVTEE13ProcessStereoERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* row: Zaduzuzi */
    /* void MV::DSP::VectorDispatch::Wide<MV::DSP::Zaduzuzi>(MV::DSP::Zaduzuzi&, float const* const*, fl... */
    *(.text._ZN2MV3DSP14VectorDispatch4WideINS0_8ZaduzuziEEEvRT_PKPKfPKPfi)
    /* MV::TAV::COMP::RowAdaptor<float, MV::TAV::COMP::StereoTarget<MV::DSP::Zaduzuzi>, MV::DSP::Zaduzuz... */
    *(.text._ZN2MV3TAV4COMP10RowAdaptorIfNS1_12StereoTargetINS_3DSP8ZaduzuziEEES5_E4PullERNS4_10EffectBaseE)
    /* MV::TAV::COMP::ComponentAudioStereo<MV::DSP::Zaduzuzi>::ProcessStereo(MV::TAV::COMP::ComponentAud... */
    *(.text._ZN2MV3TAV4COMP20ComponentAudioStereoINS_3DSP8ZaduzuziEE13ProcessStereoERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::TAV::COMP::ComponentAudio<MV::DSP::EffectBaseStereo<MV::DSP::Zaduzuzi> >::ControlPlain(MV::TA... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS_3DSP16EffectBaseStereoINS3_8ZaduzuziEEEE12ControlPlainERNS1_18ComponentAudioBaseE)
    /* MV::DSP::Zaduzuzi::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP8Zaduzuzi7ProcessEPKPKfPKPfi)
    /* MV::DSP::Zaduzuzi::displayDriveLamp() const */
    *(.text._ZNK2MV3DSP8Zaduzuzi16displayDriveLampEv)
    /* row: Cry Wah */
    /* void MV::DSP::VectorDispatch::WideUnfused<MV::DSP::TavBaby>(MV::DSP::TavBaby&, float const* const... */
    *(.text._ZN2MV3DSP14VectorDispatch11WideUnfusedINS0_7TavBabyEEEvRT_PKPKfPKPfi)
    /* MV::TAV::COMP::ComponentAudio<MV::DSP::EffectBaseStereo<MV::DSP::TavBaby> >::ControlPlain(MV::TAV... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS_3DSP16EffectBaseStereoINS3_7TavBabyEEEE12ControlPlainERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::ComponentAudioStereo<MV::DSP::TavBaby>::ProcessStereo(MV::TAV::COMP::ComponentAudi... */
    *(.text._ZN2MV3TAV4COMP20ComponentAudioStereoINS_3DSP7TavBabyEE13ProcessStereoERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::DSP::TavBaby::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP7TavBaby7ProcessEPKPKfPKPfi)
    /* row: Ensemble */
    /* void MV::DSP::VectorDispatch::Wide<MV::DSP::TavEnsemble>(MV::DSP::TavEnsemble&, float const* cons... */
    *(.text._ZN2MV3DSP14VectorDispatch4WideINS0_11TavEnsembleEEEvRT_PKPKfPKPfi)
    /* MV::DSP::TavEnsemble::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP11TavEnsemble7ProcessEPKPKfPKPfi)
    /* MV::DSP::TransportInfo::SplitBeats(double, int&, int&) */
    *(.text._ZN2MV3DSP13TransportInfo10SplitBeatsEdRiS2_)
    /* MV::TAV::COMP::RowAdaptor<float, MV::TAV::COMP::MonoTarget<MV::DSP::TavEnsemble>, MV::DSP::TavEns... */
    *(.text._ZN2MV3TAV4COMP10RowAdaptorIfNS1_10MonoTargetINS_3DSP11TavEnsembleEEES5_E4PullERNS4_10EffectBaseE)
    /* MV::DSP::TavEnsemble::displayLfoLamp() const */
    *(.text._ZNK2MV3DSP11TavEnsemble14displayLfoLampEv)
    /* MV::TAV::COMP::MetronomAudioData::OnTimeInfo(MV::DSP::TransportInfo const*) */
    *(.text._ZN2MV3TAV4COMP17MetronomAudioData10OnTimeInfoEPKNS_3DSP13TransportInfoE)
    /* MV::TAV::COMP::ComponentAudio<MV::DSP::TavEnsemble>::ProcessPlain(MV::TAV::COMP::ComponentAudioBa... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS_3DSP11TavEnsembleEE12ProcessPlainERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::TAV::COMP::ComponentAudio<MV::DSP::TavEnsemble>::ControlPlain(MV::TAV::COMP::ComponentAudioBa... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS_3DSP11TavEnsembleEE12ControlPlainERNS1_18ComponentAudioBaseE)
    /* MV::DSP::TavEnsemble::OnPosition(double, bool) */
    *(.text._ZN2MV3DSP11TavEnsemble10OnPositionEdb)
    /* row: Delay Man */
    /* void MV::DSP::VectorDispatch::Wide<MV::DSP::MemoryMan>(MV::DSP::MemoryMan&, float const* const*, ... */
    *(.text._ZN2MV3DSP14VectorDispatch4WideINS0_9MemoryManEEEvRT_PKPKfPKPfi)
    /* MV::TAV::COMP::DelayManAU::DisplaysMayHaveChanged() */
    *(.text._ZN2MV3TAV4COMP10DelayManAU22DisplaysMayHaveChangedEv)
    /* MV::DSP::MemoryMan::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP9MemoryMan7ProcessEPKPKfPKPfi)
    /* MV::DSP::SyncHelper::GetValue(int) const */
    *(.text._ZNK2MV3DSP10SyncHelper8GetValueEi)
    /* MV::DSP::MemoryMan::OnPosition(double, bool) */
    *(.text._ZN2MV3DSP9MemoryMan10OnPositionEdb)
    /* MV::DSP::MemoryMan::getDriveLamp() const */
    *(.text._ZNK2MV3DSP9MemoryMan12getDriveLampEv)
    /* MV::TAV::COMP::ComponentAudio<MV::DSP::MemoryMan>::ProcessPlain(MV::TAV::COMP::ComponentAudioBase... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS_3DSP9MemoryManEE12ProcessPlainERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::DSP::MemoryMan::ProcessControl() */
    *(.text._ZN2MV3DSP9MemoryMan14ProcessControlEv)
    /* row: Studio Reverb */
    /* void MV::DSP::VectorDispatch::WideUnfused<MV::DSP::TavFreeverb>(MV::DSP::TavFreeverb&, float cons... */
    *(.text._ZN2MV3DSP14VectorDispatch11WideUnfusedINS0_11TavFreeverbEEEvRT_PKPKfPKPfi)
    /* MV::DSP::TavFreeverb::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP11TavFreeverb7ProcessEPKPKfPKPfi)
    /* MV::TAV::COMP::ComponentAudio<MV::DSP::TavFreeverb>::ProcessPlain(MV::TAV::COMP::ComponentAudioBa... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS_3DSP11TavFreeverbEE12ProcessPlainERNS1_18ComponentAudioBaseEPKPfiiRKNS1_14AudioBufferSetE)
    /* MV::DSP::TavFreeverb::DoReset() */
    *(.text._ZN2MV3DSP11TavFreeverb7DoResetEv)
    /* MV::TAV::COMP::ComponentAudio<MV::DSP::TavFreeverb>::ControlPlain(MV::TAV::COMP::ComponentAudioBa... */
    *(.text._ZN2MV3TAV4COMP14ComponentAudioINS_3DSP11TavFreeverbEE12ControlPlainERNS1_18ComponentAudioBaseE)
    /* row: Matched Cabinet alone */
    /* row: the full rack */
    /* int MV::DSP::DualDelay::Run<true>(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP9DualDelay3RunILb1EEEiPKPKfPKPfi)
    /* MV::DSP::NoiseGate::Process(float const* const*, float* const*, int) */
    *(.text._ZN2MV3DSP9NoiseGate7ProcessEPKPKfPKPfi)
    /* MV::TAV::COMP::RowAdaptor<float, MV::TAV::COMP::MonoTarget<MV::DSP::DualDelay>, MV::DSP::DualDela... */
    *(.text._ZN2MV3TAV4COMP10RowAdaptorIfNS1_10MonoTargetINS_3DSP9DualDelayEEES5_E4PullERNS4_10EffectBaseE)
  }
}
INSERT BEFORE .text;
