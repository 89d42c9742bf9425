/*
 * Turns a player's combo list into bars along the playing time of the stage's songs. Load first
 * finds the longest combo, then builds the bars and notes their spans, and finally puts a number
 * over each longest one. The vectors own the actors that are also added as children, so Unload
 * must run before the graph is loaded again.
 */
#include "core/global.h"
#include "widgets/ComboGraph.h"
#include "actors/ActorUtil.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/StageStats.h"
#include "songs/Song.h"
#include "themes/ThemeManager.h"
#include "themes/ThemeMetric.h"
#include <algorithm>
#include <cmath>

namespace
{
ThemeMetric<float> NUMBERS_Y( "ComboGraph", "NumbersY" );
}

ComboGraph::ComboGraph() {}

ComboGraph::~ComboGraph()
{
	Unload();
}

void ComboGraph::Load( const CStdString &sMetricsGroup, const CStdString &sElement, const StageStats &s, const PlayerStageStats &pss )
{
	ASSERT( m_SubActors.empty() );

	float fSecs = 0;
	for( const Song *pSong: s.vpPlayedSongs )
		if( pSong )
			fSecs += pSong->GetStepsSeconds();
	// Song time becomes playing time: 180 seconds of steps at rate 1.5 last 120.
	const float fTotal = fSecs / GAMESTATE->m_SongOptions.m_fMusicRate;
	// Nothing to spread the bars over (no length, or rate 0).
	if( !std::isfinite( fTotal ) || fTotal <= 0 )
		return;

	int iMaxComboSize = 0;
	// The rollover is taken off here and again below, so the sizes compare equal: 120 with a
	// rollover of 20 counts as 100.
	for( const PlayerStageStats::Combo_t &c: pss.ComboList )
		iMaxComboSize = std::max( iMaxComboSize, c.cnt - c.rollover );

	const CStdString sPrefix = sMetricsGroup + " " + sElement;
	float fWidth = 0;
	std::vector<std::pair<float, float>> vSpans;
	for( size_t i = 0; i < pss.ComboList.size(); ++i )
	{
		const PlayerStageStats::Combo_t &combo = pss.ComboList[i];
		const int iSize = combo.cnt - combo.rollover;
		if( iSize < MIN_COMBO_SIZE_TO_SHOW )
			continue;
		LOG->Trace( "combo %i is %f+%f", int( i ), combo.fStartSecond, combo.fSizeSeconds );

		const bool bMax = iSize == iMaxComboSize;
		Sprite *pBar = new Sprite;
		pBar->SetName( "ComboBar" );
		pBar->Load( THEME->GetPathG( sPrefix + ( bMax ? " max" : " normal" ) ) );

		// A start still pending (carried in, never stamped) keeps to the graph.
		const float fStart = std::clamp( combo.fStartSecond / fTotal, 0.0f, 1.0f );
		const float fSize = std::clamp( combo.fSizeSeconds / fTotal, 0.0f, 1.0f - fStart );
		// The bar starts at its final size in the middle of the graph and slides to its place:
		// start 0.1 and size 0.2 go from crops of 0.4 and 0.4 to 0.1 and 0.7.
		pBar->SetCrop( 0, 0.5f - fSize / 2 );
		pBar->SetCrop( 2, 0.5f - fSize / 2 );
		pBar->BeginTweening( 0.5f );
		pBar->SetCrop( 0, fStart );
		pBar->SetCrop( 2, 1 - ( fStart + fSize ) );

		if( m_vpBars.empty() )
			fWidth = pBar->GetUnzoomedWidth();
		m_vpBars.emplace_back( pBar );
		m_vbMax.push_back( bMax );
		vSpans.emplace_back( fStart, fSize );
		AddChild( pBar );
	}

	for( size_t i = 0; i < m_vpBars.size(); ++i )
	{
		// Combos that tie for the longest each get a number.
		if( iMaxComboSize == 0 || !m_vbMax[i] )
			continue;
		const float fStart = vSpans[i].first, fSize = vSpans[i].second;
		BitmapText *pText = new BitmapText;
		pText->SetName( "ComboMaxNumber" );
		pText->LoadFromFont( THEME->GetPathF( sPrefix ) );
		// Centres the number on its bar: width 200, start 0.1 and size 0.2 give x -60.
		pText->SetXY( -fWidth / 2 + ( fStart + fSize / 2 ) * fWidth, NUMBERS_Y );
		pText->SetText( ssprintf( "%i", iMaxComboSize ) );
		ActorUtil::LoadAndPlayCommand( *pText, GetName(), "On" );
		m_vpNumbers.emplace_back( pText );
		AddChild( pText );
	}
}

void ComboGraph::Unload()
{
	// Detach the children first, as the clears below delete them.
	RemoveAllChildren();
	m_vpBars.clear();
	m_vpNumbers.clear();
	m_vbMax.clear();
}
