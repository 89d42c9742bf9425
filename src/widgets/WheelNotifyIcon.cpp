/*
 * Picks at most two icons for a wheel entry and alternates between them once a second. SetFlags
 * builds the list, and Update chooses the frame from the program clock, so separate icons change
 * together.
 */
#include "core/global.h"
#include "widgets/WheelNotifyIcon.h"
#include "display/RageTextureID.h"
#include "themes/ThemeManager.h"
#include "themes/ThemeMetric.h"
#include "core/RageUtil.h"
#include <algorithm>
#include <cmath>

namespace
{
// Program-wide: re-read by itself when the theme changes.
ThemeMetric<bool> SHOW_TRAINING( "WheelNotifyIcon", "ShowTraining" );
}

WheelNotifyIcon::WheelNotifyIcon()
{
	Load( RageTextureID( THEME->GetPathG( "WheelNotifyIcon icons 4x2" ) ) );
	// Frames are chosen, not animated.
	EnableAnimation( false );
}

void WheelNotifyIcon::SetFlags( const Flags &flags )
{
	// The order of the pushes is the priority, because the list is cut to two at the end. Best 2,
	// edits and a three-stage song keep the first two and lose the marathon icon.
	m_vIconsToShow.clear();
	switch( flags.iPlayersBestNumber )
	{
	case 1: m_vIconsToShow.push_back( best1 ); break;
	case 2: m_vIconsToShow.push_back( best2 ); break;
	case 3: m_vIconsToShow.push_back( best3 ); break;
	default: break;
	}
	if( flags.bEdits )
		m_vIconsToShow.push_back( edits );
	switch( flags.iStagesForSong )
	{
	case 1: break;
	case 2: m_vIconsToShow.push_back( long_ver ); break;
	case 3: m_vIconsToShow.push_back( marathon ); break;
	// Any stage count outside 1 to 3, zero included, is a broken invariant.
	default: FAIL_M( ssprintf( "iStagesForSong %d", flags.iStagesForSong ) );
	}
	if( flags.bHasBeginnerOr1Meter && SHOW_TRAINING.GetValue() )
		m_vIconsToShow.push_back( training );
	// A lone rank icon blinks.
	if( m_vIconsToShow.size() == 1 && m_vIconsToShow[0] >= best1 && m_vIconsToShow[0] <= best3 )
		m_vIconsToShow.push_back( empty );
	if( m_vIconsToShow.size() > 2 )
		m_vIconsToShow.resize( 2 );
	// Sets the new frame at once, so a draw before the next regular update does not show the old
	// icon.
	Update( 0 );
}

bool WheelNotifyIcon::EarlyAbortDraw() const
{
	return m_vIconsToShow.empty() || Sprite::EarlyAbortDraw();
}

void WheelNotifyIcon::Update( float fDeltaTime )
{
	if( !m_vIconsToShow.empty() )
	{
		const float fSeconds = Actor::GetProgramTime();
		const float fPhase = std::isfinite( fSeconds ) ? fSeconds - std::floor( fSeconds ) : 0;
		// With two icons, a phase of 0.7 gives 1.4 and so the second one. A single icon always
		// gets index 0.
		int k = (int) ( fPhase * m_vIconsToShow.size() );
		k = std::min<int>( k, (int) m_vIconsToShow.size() - 1 );
		SetState( m_vIconsToShow[k] );
	}
	Sprite::Update( fDeltaTime );
}
