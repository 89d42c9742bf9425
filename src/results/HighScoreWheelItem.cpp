/*
 * Builds one record line by running four texts through the same steps: name, font, shadow, text,
 * then placing. Empty lines take the same path with a default record.
 */
#include "core/global.h"
#include "results/HighScoreWheelItem.h"
#include "actors/ActorUtil.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "gamestate/HighScore.h"
#include "themes/ThemeManager.h"
#include "widgets/PercentageDisplay.h"

static const char *const GROUP = "HighScoreWheelItem";

void HighScoreWheelItem::Load( int i, const HighScore &hs )
{
	LOG->Trace( "HSWheelItem Load (0)" );
	SetName( GROUP );
	// tm_mon counts from 0, hence the + 1: month 2, day 5 shows as "03/05".
	struct { BitmapText *p; const char *szName, *szFont; CStdString sText; } aTexts[] = {
		{ &m_textRank, "Rank", "rank", ssprintf( "%d", i + 1 ) },
		{ &m_textName, "Name", "name", hs.GetDisplayName() },
		{ &m_textScore, "Score", "score", PREFSMAN->m_bPercentageScoring ? FormatPercentScore( hs.m_fPercentDP ) : ssprintf( "%i", hs.m_iScore ) },
		{ &m_textDate, "Date", "date", ssprintf( "%02d/%02d", hs.m_DateTime.tm_mon + 1, hs.m_DateTime.tm_mday ) },
	};
	for( auto &t: aTexts )
	{
		// The name must be set before SetXYAndOnCommand, which uses it to find the text's metrics
		// in the group.
		t.p->SetName( t.szName );
		t.p->LoadFromFont( THEME->GetPathF( CStdString( GROUP ) + " " + t.szFont ) );
		t.p->SetShadowLength( 2 );
		t.p->SetText( t.sText );
		AddChild( t.p );
		ActorUtil::SetXYAndOnCommand( t.p, GROUP, this );
	}
}

void HighScoreWheelItem::LoadEmpty( int i )
{
	Load( i, HighScore() );
}

void HighScoreWheelItem::ShowFocus()
{
	// All four texts shift between yellow and cyan, marking the whole line.
	for( BitmapText *p: { &m_textRank, &m_textName, &m_textScore, &m_textDate } )
		p->RunCommands( CStdString( "diffuseshift;EffectColor1,1,1,0,1;EffectColor2,0,1,1,1" ) );
}
