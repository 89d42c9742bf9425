/*
 * Shows the tempo of a song or course as text beside a label, either as a fixed number or range,
 * or as a value that moves through a list. Load reads the metrics under the actor's name, so the
 * name must be set before it. The Show methods choose the text or hand a list to ShowBpmList,
 * which also picks the tint. With CYCLE on, Update then walks that list, one step per cycle time.
 * A tempo of -1 means hidden throughout.
 */
#include "core/global.h"
#include "widgets/BPMDisplay.h"
#include "actors/ActorUtil.h"
#include "charts/DisplayBpms.h"
#include "charts/Style.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include "display/RageTextureID.h"
#include "gamestate/GameState.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/Trail.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// Saturating: a display BPM of 1e30 from a song file still prints.
int RoundBpm( float f ) { return Actor::LuaNumberToInt( std::round( double( f ) ) ); }
}

BPMDisplay::BPMDisplay() {}
BPMDisplay::~BPMDisplay() {}

void BPMDisplay::Load()
{
	const CStdString sGroup = GetName();
	NORMAL_COLOR.Load( sGroup, "NormalColor" );
	CHANGE_COLOR.Load( sGroup, "ChangeColor" );
	EXTRA_COLOR.Load( sGroup, "ExtraColor" );
	CYCLE.Load( sGroup, "Cycle" );
	SEPARATOR.Load( sGroup, "Separator" );
	NO_BPM_TEXT.Load( sGroup, "NoBPMText" );

	m_textBPM.SetName( "Text" );
	m_textBPM.LoadFromFont( THEME->GetPathF( sGroup + " bpm" ) );
	ActorUtil::SetXYAndOnCommand( &m_textBPM, sGroup );
	m_textBPM.SetDiffuse( NORMAL_COLOR );
	AddChild( &m_textBPM );

	m_pLabel.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( sGroup + " label" ) ) ) );
	m_pLabel->SetName( "Label" );
	ActorUtil::SetXYAndOnCommand( m_pLabel.get(), sGroup );
	m_pLabel->SetDiffuse( NORMAL_COLOR );
	AddChild( m_pLabel.get() );
}

// The state fraction runs from 1 down to 0, so the result moves from m_fBPMFrom to m_fBPMTo. From
// 120 to 180 at 0.25 gives 180 - 60 * 0.25 = 165, and a music rate of 2 shows 330.
float BPMDisplay::GetShownBpm() const
{
	return ( m_fBPMTo + ( m_fBPMFrom - m_fBPMTo ) * m_fPercentInState ) * GAMESTATE->m_SongOptions.m_fMusicRate;
}

void BPMDisplay::Update( float fDeltaTime )
{
	ActorFrame::Update( fDeltaTime );
	// An empty list leaves the text alone, and keeps the modulo below from dividing by zero.
	if( !CYCLE || m_BPMS.empty() )
		return;

	m_fPercentInState -= fDeltaTime / m_fCycleTime;
	if( m_fPercentInState < 0 )
	{
		// One step per update: the overshoot is dropped.
		m_fPercentInState = 1;
		m_fBPMFrom = m_fBPMTo;
		m_iCurrentBPM = ( m_iCurrentBPM + 1 ) % (int) m_BPMS.size();
		m_fBPMTo = m_BPMS[m_iCurrentBPM];
		// A hidden tempo gets its random text once per step, not per frame. Leaving it, the start
		// is set to the new target, so the display jumps there instead of ramping up from -1.
		if( m_fBPMTo == -1 )
		{
			m_fBPMFrom = -1;
			if( RandomFloat( 0, 1 ) > 0.9f )
				m_textBPM.SetText( "xxx" );
			else
				m_textBPM.SetText( ssprintf( "%03.0f", RandomFloat( 0, 600 ) ) );
		}
		else if( m_fBPMFrom == -1 )
			m_fBPMFrom = m_fBPMTo;
	}
	if( m_fBPMTo != -1 )
		m_textBPM.SetText( ssprintf( "%03.0f", GetShownBpm() ) );
}

void BPMDisplay::SetTint( const RageColor &c, bool bTween )
{
	for( Actor *p: { (Actor *) &m_textBPM, m_pLabel.get() } )
	{
		// The label is null until Load has made it.
		if( p == nullptr )
			continue;
		p->StopTweening();
		if( bTween )
			p->BeginTweening( 0.5f );
		p->SetDiffuse( c );
	}
}

void BPMDisplay::ShowBpmList( const DisplayBpms &bpms )
{
	ASSERT( !bpms.vfBpms.empty() );
	m_BPMS.clear();

	bool bAllSame = true;
	for( size_t i = 1; i < bpms.vfBpms.size(); ++i )
		if( bpms.vfBpms[i] != bpms.vfBpms[i - 1] )
			bAllSame = false;

	if( !CYCLE )
	{
		int iMin = INT_MAX, iMax = INT_MIN;
		for( float f: bpms.vfBpms )
		{
			// NaN cannot be shown: it counts as hidden.
			const int i = std::isnan( f ) ? -1 : RoundBpm( f );
			// Rounding comes before the comparison, so 119.6 and 120.2 both count as 120 and print
			// as one number.
			iMin = std::min( iMin, i );
			iMax = std::max( iMax, i );
		}
		if( iMin == iMax )
			m_textBPM.SetText( iMin == -1 ? CStdString( "..." ) : ssprintf( "%i", iMin ) );
		else
			m_textBPM.SetText( ssprintf( "%i%s%i", iMin, SEPARATOR.GetValue().c_str(), iMax ) );
	}
	else
	{
		// Each visible tempo goes in twice: 120 and 180 become 120, 120, 180, 180, which holds
		// 120, ramps to 180, holds it, then ramps back. A hidden one goes in once, having nothing
		// to ramp to.
		for( float f: bpms.vfBpms )
		{
			if( std::isnan( f ) )
				f = -1;
			m_BPMS.push_back( f );
			if( f != -1 )
				m_BPMS.push_back( f ); // ramp to it in one step, hold it the next
		}
		// Starting at index 1 makes the first state the hold of the first tempo. For a lone hidden
		// entry that is past the end, but Update wraps it to 0 before reading.
		m_iCurrentBPM = m_BPMS.empty() ? 0 : 1;
		m_fBPMFrom = m_fBPMTo = m_BPMS.empty() ? bpms.vfBpms[0] : m_BPMS[0];
		m_fPercentInState = 1;
	}

	if( GAMESTATE->IsExtraStage() || GAMESTATE->IsExtraStage2() )
		SetTint( EXTRA_COLOR, true );
	else if( bAllSame )
		SetTint( NORMAL_COLOR, true );
	else
		SetTint( CHANGE_COLOR, true );
}

void BPMDisplay::ShowSongBpms( const Song *pSong )
{
	ASSERT( pSong );
	switch( pSong->m_DisplayBpmKind )
	{
	case DISPLAY_BPM_ACTUAL:
	case DISPLAY_BPM_SPECIFIED:
	{
		DisplayBpms bpms;
		pSong->GetDisplayBpms( bpms );
		DisplayBpms range;
		// Only the two extremes are passed on, so a song with many tempos cycles between its
		// lowest and highest.
		range.Add( bpms.GetMin() );
		range.Add( bpms.GetMax() );
		ShowBpmList( range );
		break;
	}
	case DISPLAY_BPM_RANDOM:
		ShowRandomBpms();
		break;
	default:
		ASSERT( 0 );
	}
	m_fCycleTime = 1.0f;
}

void BPMDisplay::ShowCourseBpms( Course *pCourse )
{
	ASSERT( pCourse );
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	// Without a current style there is no trail to ask for, and the course is shown as having no
	// tempo.
	Trail *pTrail = pStyle ? pCourse->GetTrail( pStyle->m_StepsType, COURSE_DIFFICULTY_REGULAR ) : nullptr;
	// A course with no playable entry has no tempo to show.
	if( pTrail == nullptr )
	{
		ShowNoBpm();
		return;
	}
	DisplayBpms bpms;
	pTrail->GetDisplayBpms( bpms );
	if( bpms.vfBpms.empty() )
	{
		ShowNoBpm();
		return;
	}
	ShowBpmList( bpms );
	m_fCycleTime = 0.2f;
}

void BPMDisplay::ShowSingleBpm( float fBpm )
{
	DisplayBpms bpms;
	bpms.Add( fBpm );
	ShowBpmList( bpms );
}

void BPMDisplay::ShowRandomBpms()
{
	// The lone hidden entry prints "..." when CYCLE is off; otherwise Update keeps rolling new
	// text for it.
	ShowSingleBpm( -1 );
	m_fCycleTime = 0.2f;
}

void BPMDisplay::ShowVariousText()
{
	m_BPMS.assign( 1, -1.0f );
	m_textBPM.SetText( "Various" );
}

void BPMDisplay::ShowNoBpm()
{
	// Clearing the list stops Update from overwriting the text set here.
	m_BPMS.clear();
	m_textBPM.SetText( NO_BPM_TEXT );
	SetTint( NORMAL_COLOR, false );
}
