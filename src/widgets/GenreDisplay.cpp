/*
 * Turns the current song or course into artist tips for the help text it derives from. The
 * constructor subscribes to two change messages, which PlayCommand recognises by their names;
 * there the new song or trail is fetched from the game state and its artists go to SetTips. Other
 * commands go to the base class.
 */
#include "core/global.h"
#include "widgets/GenreDisplay.h"
#include "actors/ActorUtil.h"
#include "charts/Style.h"
#include "gamestate/GameState.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/Trail.h"
#include "themes/MessageManager.h"

GenreDisplay::GenreDisplay()
{
	SubscribeToMessage( Message_CurrentSongChanged );
	SubscribeToMessage( Message_CurrentCourseChanged );
}

void GenreDisplay::SetFromSong( const Song *pSong )
{
	std::vector<CStdString> asTips, asAlt;
	if( pSong )
	{
		asTips.push_back( pSong->GetDisplayArtist() );
		asAlt.push_back( pSong->GetTranslitArtist() );
	}
	SetTips( asTips, asAlt );
}

void GenreDisplay::SetFromTrail( const Trail *pTrail )
{
	std::vector<CStdString> asTips, asAlt;
	// A null trail loops over an empty list, so SetTips is still called, with no tips.
	for( const TrailEntry &e: pTrail ? pTrail->m_vEntries : std::vector<TrailEntry>() )
	{
		const bool bHidden = e.m_bSecret || e.m_pSong == nullptr;
		asTips.push_back( bHidden ? CStdString( "???" ) : e.m_pSong->GetDisplayArtist() );
		asAlt.push_back( bHidden ? CStdString( "???" ) : e.m_pSong->GetTranslitArtist() );
	}
	SetTips( asTips, asAlt );
}

void GenreDisplay::PlayCommand( const CStdString &sCommandName, Actor *pParent )
{
	// Browsing a section clears the current song or course: that shows
	// no artist rather than stopping the program.
	if( sCommandName == MessageToString( Message_CurrentSongChanged ) )
		SetFromSong( GAMESTATE ? GAMESTATE->m_pCurSong.Get() : nullptr );
	else if( sCommandName == MessageToString( Message_CurrentCourseChanged ) )
	{
		Course *pCourse = GAMESTATE ? GAMESTATE->m_pCurCourse.Get() : nullptr;
		const Style *pStyle = GAMESTATE ? GAMESTATE->GetCurrentStyle() : nullptr;
		// The trail is looked up by the style's steps type, so without a style no artist is shown.
		// The regular difficulty is asked for, whatever the players chose.
		SetFromTrail( pCourse && pStyle ? pCourse->GetTrail( pStyle->m_StepsType, COURSE_DIFFICULTY_REGULAR ) : nullptr );
	}
	else
		HelpDisplay::PlayCommand( sCommandName, pParent );
}

namespace
{
Actor *CreateGenreDisplay( const CStdString &sDir, const XmlNode *pNode )
{
	GenreDisplay *p = new GenreDisplay;
	p->LoadFromNode( sDir, pNode );
	return p;
}
}

REGISTER_ACTOR_CLASS_WITH_NAME( "GenreDisplay", &CreateGenreDisplay )
