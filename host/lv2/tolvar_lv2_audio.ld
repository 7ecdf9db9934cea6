/* The code a block of the rack runs, laid out at the front of the module's code as one run of cache lines that begins
   on a page boundary. Left to the link, the audio thread's functions lie wherever their objects fall, and the cost of
   a block moves by a few per cent with an unrelated change anywhere in the module, as the instruction cache and the
   branch predictors see other addresses. Here an edit elsewhere moves none of these functions, and neither does the
   size of the import table before them; an edit to one of them moves only those after it in this list.

   The list is the module's functions that the empty rack runs in the host's run call, most executed instructions
   first, down to one in ten thousand of the call's total: a callgrind profile of the peer benchmark's empty rack,
   collected only inside the run call (--toggle-collect on the adapter's Run) with --demangle=no. A function missing
   from it, or one whose name has changed, is placed with the rest of the code: the list decides where code lies,
   never what it does. The libraries these functions come from are built with a section per function
   (host/CMakeLists.txt). */
SECTIONS
{
  .text.audio_thread ALIGN(4096) :
  {
    /* void MV::DSP::VectorDispatch::WideUnfused<MV::DSP::NoiseReduction>(MV::DSP::NoiseReduction&, floa... */
    *(.text._ZN2MV3DSP14VectorDispatch11WideUnfusedINS0_14NoiseReductionEEEvRT_PKPKfPKPfi)
    /* MV::HOST::(anonymous namespace)::Plugin::Run(unsigned int) */
    *(.text._ZN2MV4HOST12_GLOBAL__N_16Plugin3RunEj)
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
    /* MV::TAV::COMP::MetronomAudioData::Render(float* const*, int) */
    *(.text._ZN2MV3TAV4COMP17MetronomAudioData6RenderEPKPfi)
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
    /* MV::TAV::COMP::MetronomAudioData::PassOver(int) */
    *(.text._ZN2MV3TAV4COMP17MetronomAudioData8PassOverEi)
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
    /* MV::TAV::COMP::MetronomAU::TakePendingSignature() */
    *(.text._ZN2MV3TAV4COMP10MetronomAU20TakePendingSignatureEv)
    /* MV::DSP::HasThirtyTwoVectorRegisters() */
    *(.text._ZN2MV3DSP27HasThirtyTwoVectorRegistersEv)
    /* MV::TAV::AUDIO::ComponentChainUnit::ReadClock(MV::DSP::TransportInfo const&, MV::TAV::AUDIO::Tran... */
    *(.text._ZN2MV3TAV5AUDIO18ComponentChainUnit9ReadClockERKNS_3DSP13TransportInfoERNS1_14TransportClock7ReadingE)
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
    /* MV::TAV::COMP::MVRemoteAudioData::ProcessControl() */
    *(.text._ZN2MV3TAV4COMP17MVRemoteAudioData14ProcessControlEv)
    /* MV::TAV::COMP::StompelManagerAU::ControlPedal(MV::TAV::COMP::ComponentAudioBase&) */
    *(.text._ZN2MV3TAV4COMP16StompelManagerAU12ControlPedalERNS1_18ComponentAudioBaseE)
    /* MV::TAV::COMP::TunerAudioData::ProcessControl() */
    *(.text._ZN2MV3TAV4COMP14TunerAudioData14ProcessControlEv)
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
  }
}
INSERT BEFORE .text;
