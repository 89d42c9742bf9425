/*
 * Drives the whole stack of screens from a script, one fixed-length frame at a time. Run takes the
 * script and resets its cursor, then calls Frame, which moves the replayer's clock before anything
 * reads it, updates sound and screens, sends the events that have come due, drains the input
 * filter into the screens and traces new judgments. The constructor sets global hooks and clears
 * the shared trace, and the destructor removes the hooks again, so two instances must not overlap.
 */
#include "core/global.h"
#include "gameplay/ScreenReplayer.h"
#include "charts/GameManager.h"
#include "charts/NoteData.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gameplay/PlayerReplayer.h"
#include "gameplay/ScreenGameplay.h"
#include "gameplay/ScreenGameplayMultiplayer.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "input/InputFilter.h"
#include "input/InputMapper.h"
#include "sound/RageSoundManager.h"
#include <algorithm>
#include <cmath>

ScreenReplayer::ScreenReplayer( int iHz ): m_iHz( std::max( 1, iHz ) )
{
	RageTimer::SetNowFn( &PlayerReplayer::Now );
	m_iLastFrameUS = PlayerReplayer::ClockUS();
	PlayerReplayer::Trace().clear();
	// The hook captures this object, so it must not outlive it. Each event is stored twice: bare
	// in the shared trace, and with its song second and heard count in m_asTimed.
	ScreenGameplay::SetTraceFn( [this]( float fSeconds, long long iHeard, const CStdString &sEvent ) {
		PlayerReplayer::Add( "G " + sEvent );
		m_asTimed.push_back( ssprintf( "%.4f %lld %s", fSeconds, iHeard, sEvent.c_str() ) );
	} );
}

ScreenReplayer::~ScreenReplayer()
{
	ScreenGameplay::SetTraceFn( nullptr );
	RageTimer::SetNowFn( nullptr );
}

bool ScreenReplayer::Run( const std::vector<ReplayEvent> &events, const CStdString &sStopAt, float fLimitSeconds )
{
	m_pEvents = &events;
	m_iNext = 0;
	// Rounded up, so a part frame counts: 0.51 seconds at 120 Hz is 61.2, which runs 62 frames.
	const int64_t iFrames = (int64_t) std::ceil( fLimitSeconds * m_iHz );
	for( int64_t i = 0; i < iFrames; ++i )
	{
		Screen *pTop = SCREENMAN->GetTopScreen();
		// Tested before the frame, so a stop screen already on top ends the run without moving the
		// clock.
		if( pTop == nullptr || pTop->GetName() == sStopAt )
		{
			m_pEvents = nullptr;
			return true;
		}
		Frame();
	}
	m_pEvents = nullptr;
	return false;
}

void ScreenReplayer::Frame()
{
	++m_iFrame;
	const int64_t iStartUS = PlayerReplayer::START_US;
	// Worked out from the frame number rather than summed, so rounding never builds up: at 120 Hz
	// frame 3 lies 25000 microseconds after the start, where three steps of 8333 would give 24999.
	const int64_t iFrameUS = iStartUS + std::llround( m_iFrame * 1e6 / m_iHz );
	const float fDelta = ( iFrameUS - m_iLastFrameUS ) / 1e6f;
	m_iLastFrameUS = iFrameUS;
	PlayerReplayer::ClockUS() = iFrameUS;

	if( SOUNDMAN )
		SOUNDMAN->Update( fDelta );
	SCREENMAN->Update( fDelta );
	// Traced here and again after input, so that what the update judged comes before what this
	// frame's presses judged.
	TraceJudgments();
	SendDueEvents();
	INPUTFILTER->Update( fDelta );
	std::vector<InputEvent> aEvents;
	INPUTFILTER->GetInputEvents( aEvents );
	for( const InputEvent &ev: aEvents )
	{
		GameInput GameI;
		MenuInput MenuI;
		StyleInput StyleI;
		if( INPUTMAPPER->DeviceToGame( ev.m_DeviceInput, GameI ) && GameI.IsValid() )
		{
			MenuI = INPUTMAPPER->GameToMenu( GameI );
			StyleI = INPUTMAPPER->GameToStyle( GameI );
		}
		SCREENMAN->Input( ev.m_DeviceInput, ev.m_Type, GameI, MenuI, StyleI );
	}
	TraceJudgments();

	Screen *pTop = SCREENMAN->GetTopScreen();
	if( pTop != m_pLastTop && pTop != nullptr && dynamic_cast<ScreenGameplay *>( pTop ) == nullptr )
		PlayerReplayer::Add( "screen " + pTop->GetName() );
	m_pLastTop = pTop;
}

void ScreenReplayer::SendDueEvents()
{
	if( m_pEvents == nullptr )
		return;
	const float fRate = GAMESTATE->m_SongOptions.m_fMusicRate;
	const double fMusic = GAMESTATE->m_fMusicSeconds;
	// Stops at the first event not yet due, so the script must be sorted by music second.
	for( ; m_iNext < m_pEvents->size() && ( *m_pEvents )[m_iNext].fSongSeconds <= fMusic; ++m_iNext )
	{
		// Dividing by the music rate turns music time into clock time: at rate 1.5, an event 0.03
		// music seconds late is stamped 20 ms back.
		const ReplayEvent &ev = ( *m_pEvents )[m_iNext];
		// The clock time the event's music second fell on.
		const int64_t iStampUS = PlayerReplayer::ClockUS() - std::llround( ( fMusic - ev.fSongSeconds ) / fRate * 1e6 );
		if( ev.iSlot >= 0 )
		{
			// A slot's pad press, handed to its player as the pad's joystick
			// would be (the sixteen pads need not all be mapped here).
			ScreenGameplayMultiplayer *pMulti = dynamic_cast<ScreenGameplayMultiplayer *>( SCREENMAN->GetTopScreen() );
			if( pMulti && ev.bPress )
				pMulti->StepSlot( ev.iSlot, ev.iCol, PlayerReplayer::Stamp( iStampUS ) );
			continue;
		}
		PlayerReplayer::SendEvent( ev, PlayerReplayer::Stamp( iStampUS ) );
	}
}

void ScreenReplayer::TraceJudgments()
{
	ScreenGameplay *pScreen = dynamic_cast<ScreenGameplay *>( SCREENMAN->GetTopScreen() );
	if( pScreen == nullptr || pScreen->IsRefused() )
		return;
	const int iSong = GAMESTATE->GetCourseSongIndex();
	const bool bHuman = GAMESTATE->m_pPlayerState[0]->m_PlayerController == PC_HUMAN;
	const NoteData &nd = pScreen->GetPlayer( 0 ).GetNoteData();
	// Row order, then column order, within the frame.
	std::vector<std::pair<int, int>> vCells;
	for( int t = 0; t < nd.GetNumTracks(); ++t )
		for( NoteData::const_iterator it = nd.begin( t ); it != nd.end( t ); ++it )
			if( it->second.result.tns != TNS_NONE && !m_Judged.count( std::make_tuple( iSong, it->first, t ) ) )
				vCells.push_back( { it->first, t } );
	std::sort( vCells.begin(), vCells.end() );
	for( const auto &c: vCells )
	{
		// The song index is part of the key because a course's next song can use the same row and
		// column again.
		m_Judged.insert( std::make_tuple( iSong, c.first, c.second ) );
		const TapNote &tn = nd.GetTapNote( c.second, c.first );
		CStdString s = ssprintf( "J %d %d %d %d", iSong, c.first, c.second, tn.result.tns );
		// Only a human's offset follows from the script; the machine's are
		// drawn at random.
		if( bHuman && tn.result.tns > TNS_MISS && tn.type != TapNote::mine )
		{
			// A tiny early offset such as -0.02 ms prints as "-0.0"; it is written as "+0.0" so
			// that the sign of a zero cannot make two traces differ.
			CStdString sMs = ssprintf( "%+.1f", tn.result.fTapNoteOffset * 1000 );
			s += sMs == "-0.0" ? CStdString( " +0.0" ) : " " + sMs;
		}
		PlayerReplayer::Add( s );
	}
}
