/*
 * Checks the list of note skins and the lookup of metrics and element files. A lookup tries the
 * skin, then the skin it names as fallback, then the game's default and last the common default.
 * The fixture writes a tree where each of these levels can be told apart, and loads it once the
 * files are there. Lookups depend on a current skin, which the helpers set and clear again.
 */
#include "core/global.h"
#include "ThemeTestSupport.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "themes/CurrentGame.h"
#include "themes/NoteSkinManager.h"
#include <gtest/gtest.h>

namespace
{
const Game *Dance() { return GameManager::StringToGame( "dance" ); }
}

struct NoteSkinManagerTest: ThemeFixture, testing::Test
{
	// PREFSMAN is set by hand here. The destructor body clears it before the members are
	// destroyed, so it does not point to a deleted object.
	std::unique_ptr<PrefsManager> m_pPrefs{ PREFSMAN = new PrefsManager };
	std::unique_ptr<NoteSkinManager> m_pSkins{ new NoteSkinManager };

	NoteSkinManagerTest()
	{
		// Failed element lookups end at this file of the theme, so it is there before the theme is
		// switched to.
		Write( "Themes/default/Graphics/_missing.png" );
		Switch( "default" );
		// The values name the level they come from: A is set only here, B again in the game's
		// default, and C once more in "other".
		Write( "NoteSkins/common/default/metrics.ini", "[NoteDisplay]\nA=common\nB=common\nC=common\n" );
		Write( "NoteSkins/common/default/Fallback Tap Mine.png" );
		Write( "NoteSkins/dance/default/metrics.ini", "[NoteDisplay]\nB=default\nC=default\n" );
		Write( "NoteSkins/dance/default/Up Tap Note.png" );
		Write( "NoteSkins/dance/Metal/Down Tap Note 16x8.png" );
		Write( "NoteSkins/dance/other/metrics.ini", "[NoteDisplay]\nC=other\n[Down]\nC=other down\n" );
		Write( "NoteSkins/dance/other/Down Hold Head.png" );
		// Has nothing but a fallback, so whatever it answers has to come from another skin.
		Write( "NoteSkins/dance/chained/metrics.ini", "[Global]\nFallbackNoteSkin=other\n" );
		// A and B name each other as fallback, a chain without an end; neither may be loaded.
		Write( "NoteSkins/dance/A/metrics.ini", "[Global]\nFallbackNoteSkin=B\n" );
		Write( "NoteSkins/dance/B/metrics.ini", "[Global]\nFallbackNoteSkin=A\n" );
		CurrentGame::SetFn( Dance );
		m_pSkins->LoadSkinsForGame( Dance() );
	}
	~NoteSkinManagerTest() { CurrentGame::SetFn( nullptr ); PREFSMAN = nullptr; }

	// Looks up one element for the given skin. Clearing the skin afterwards keeps one lookup from
	// affecting the next.
	CStdString Path( const char *szSkin, const char *szButton, const char *szElement )
	{
		NOTESKIN->SetCurrentNoteSkin( szSkin );
		const CStdString s = NOTESKIN->GetPath( szButton, szElement );
		NOTESKIN->SetCurrentNoteSkin( "" );
		return s;
	}
	CStdString Metric( const char *szSkin, const char *szButton, const char *szName )
	{
		NOTESKIN->SetCurrentNoteSkin( szSkin );
		const CStdString s = NOTESKIN->GetMetric( szButton, szName );
		NOTESKIN->SetCurrentNoteSkin( "" );
		return s;
	}
};

TEST_F( NoteSkinManagerTest, NamesFallbacksAndCircularSkins )
{
	std::vector<CStdString> asNames;
	NOTESKIN->GetNoteSkinNames( asNames );
	// "default" comes first and the rest follow in alphabetical order, with names in lower case.
	EXPECT_EQ( asNames, ( std::vector<CStdString>{ "default", "chained", "metal", "other" } ) );
	// One report for each of the two skins in the circle.
	EXPECT_EQ( m_Log.Count( "Circular NoteSkin fallback references detected." ), 2 );
	EXPECT_TRUE( NOTESKIN->SkinExists( "Metal" ) );
	EXPECT_FALSE( NOTESKIN->SkinExists( "a" ) );
	EXPECT_EQ( Eval( "return table.concat(NOTESKIN:GetNoteSkinNames(), ',')" ), "default,chained,metal,other" );

	PREFSMAN->m_bHideDefaultNoteSkin.Set( true );
	NOTESKIN->GetNoteSkinNames( asNames );
	EXPECT_EQ( asNames, ( std::vector<CStdString>{ "chained", "metal", "other" } ) );
	EXPECT_FALSE( NOTESKIN->SkinExists( "default" ) );
	// With false as the last argument, "default" is listed even while the preference hides it.
	NOTESKIN->GetNoteSkinNames( Dance(), asNames, false );
	EXPECT_EQ( asNames.front(), "default" );

	// Metrics merge: the skin, its fallback, the game default, the common base.
	EXPECT_EQ( Metric( "chained", "Down", "C" ), "other down" );
	EXPECT_EQ( Metric( "chained", "Left", "C" ), "other" );
	EXPECT_EQ( Metric( "chained", "Left", "B" ), "default" );
	EXPECT_EQ( Metric( "chained", "Left", "A" ), "common" );
	EXPECT_EQ( Path( "chained", "Down", "Hold Head" ), "NoteSkins/dance/other/Down Hold Head.png" );
	EXPECT_EQ( Path( "chained", "Up", "Tap Note" ), "NoteSkins/dance/default/Up Tap Note.png" );
	// No skin in the chain has a mine for Down, so the file with "Fallback" in place of the button
	// is used.
	EXPECT_EQ( Path( "chained", "Down", "Tap Mine" ), "NoteSkins/common/default/Fallback Tap Mine.png" );

	CurrentGame::SetFn( nullptr );
	NOTESKIN->GetNoteSkinNames( asNames );
	// The vector still held names from the call before, so the list must be cleared even when
	// there is nothing to add.
	EXPECT_TRUE( asNames.empty() ) << "no current game";
}

TEST_F( NoteSkinManagerTest, ElementFilesAndRedirects )
{
	const CStdString sMetal = Path( "Metal", "Down", "Tap Note" );
	// The file name may go on after the element, here with " 16x8". The path has the skin in lower
	// case, and the file manager still finds the folder "Metal".
	EXPECT_EQ( sMetal, "NoteSkins/dance/metal/Down Tap Note 16x8.png" );
	EXPECT_TRUE( FILEMAN->IsAFile( sMetal ) );

	Write( "NoteSkins/dance/other/Down Tap Note.redir", "Up Tap Note\n" );
	// The redirect names an element, not a file in its own folder. "other" has no "Up Tap Note",
	// so the search goes down the chain to the game's default.
	EXPECT_EQ( Path( "other", "Down", "Tap Note" ), "NoteSkins/dance/default/Up Tap Note.png" );

	Write( "NoteSkins/dance/other/Left Tap Note.png" );
	Write( "NoteSkins/dance/other/Left Tap Note Lift.png" );
	// "Left Tap Note" is the start of both names, which is reported once. The file used is the one
	// that sorts first, as a space comes before a dot.
	EXPECT_EQ( Path( "other", "Left", "Tap Note" ), "NoteSkins/dance/other/Left Tap Note Lift.png" );
	EXPECT_EQ( m_Log.Count( "Dialog: \"Multiple files match 'NoteSkins/dance/other/Left Tap Note'." ), 1 );

	NOTESKIN->SetCurrentNoteSkin( "other" );
	EXPECT_EQ( Eval( "return NOTESKIN:GetPath('Down','Tap Note')" ), "NoteSkins/dance/default/Up Tap Note.png" );
	NOTESKIN->SetCurrentNoteSkin( "" );

	// Missing, broken and looping: one report each, then the theme's "_missing".
	Write( "NoteSkins/dance/other/Right Tap Note.redir", "Nothing Here" );
	// These two point to each other, so following them has to stop at some point.
	Write( "NoteSkins/dance/other/Right Ping.redir", "Right Pong" );
	Write( "NoteSkins/dance/other/Right Pong.redir", "Right Ping" );
	for( const char *sz: { "Receptor", "Tap Note", "Ping" } )
		EXPECT_EQ( Path( "other", "Right", sz ), "Themes/default/Graphics/_missing.png" ) << sz;
	EXPECT_EQ( m_Log.Count( "Dialog: \"The NoteSkin element 'Right Receptor' could not be found in 'NoteSkins/dance/other/', "
		"'NoteSkins/dance/default/', or 'NoteSkins/common/default/'.\"" ), 1 );
	EXPECT_EQ( m_Log.Count( "Dialog: \"NoteSkinManager:  The redirect 'NoteSkins/dance/other/Right Tap Note.redir' points to the file 'Nothing Here'" ), 1 );
	// One report is for "Right Tap Note" and the other for the loop; "Right Receptor" has no
	// redirect.
	EXPECT_EQ( m_Log.Count( "Dialog: \"NoteSkinManager:  The redirect" ), 2 );
	Path( "other", "Right", "Receptor" );
	EXPECT_EQ( m_Log.Count( "The NoteSkin element 'Right Receptor'" ), 2 ) << "cached: the dialog line and its warning only";

	// With no current skin, "default" after one warning.
	EXPECT_EQ( NOTESKIN->GetPath( "Up", "Tap Note" ), "NoteSkins/dance/default/Up Tap Note.png" );
	EXPECT_EQ( NOTESKIN->GetMetric( "Up", "A" ), "common" );
	EXPECT_EQ( m_Log.Count( "with no current note skin" ), 1 );
}
