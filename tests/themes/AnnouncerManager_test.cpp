/*
 * Checks announcer listing, cycling and folder lookup against a small tree of announcers. The
 * fixture mounts a test directory at the root, fills it and flushes the directory cache before a
 * test body runs, so the manager sees the tree through the virtual file system. One test covers
 * names and the cycle, the other the way from an occasion to its folder.
 */
#include "core/global.h"
#include "TestSupport.h"
#include "files/RageFileManager.h"
#include "themes/AnnouncerManager.h"
#include <filesystem>
#include <gtest/gtest.h>

struct AnnouncerManagerTest: testing::Test
{
	LogCapture m_Log;
	ScopedFileManager m_FileMan;
	TestDir m_Root;
	AnnouncerManager m_Announcer;
	AnnouncerManagerTest()
	{
		FILEMAN->Mount( "dir", m_Root.HostPath(), "/" );
		// Uses the alias spelling, so a lookup of "ScreenSelectStyle intro" has to find this
		// folder under its other name.
		m_Root.WriteFile( "Announcers/Alpha/select style intro/a.wav", "" );
		m_Root.WriteFile( "Announcers/Alpha/ScreenSelectDifficulty intro/.keep", "" );
		m_Root.WriteFile( "Announcers/Beta/ScreenTitleMenu intro/b.wav", "" );
		// Has a file but no occasion folder, and is expected not to count as an announcer.
		m_Root.WriteFile( "Announcers/empty/x.wav", "" );
		std::filesystem::create_directories( m_Root.HostPath( "Announcers/Alpha/ScreenSelectStyle comment single" ) );
		// The folder above is made through std::filesystem, behind the file manager's back, so a
		// cached listing could lack it.
		FILEMAN->FlushDirCache();
	}
};

TEST_F( AnnouncerManagerTest, NamesAndCycle )
{
	std::vector<CStdString> asNames;
	m_Announcer.GetAnnouncerNames( asNames );
	EXPECT_EQ( asNames, ( std::vector<CStdString>{ "Alpha", "Beta" } ) );
	std::vector<CStdString> asCycle;
	for( int i = 0; i < 4; ++i )
	{
		m_Announcer.NextAnnouncer();
		asCycle.push_back( m_Announcer.GetCurrentAnnouncerName() );
	}
	// The empty name, meaning no announcer, is a stop of its own after the last one; the fourth
	// step wraps round to "Alpha".
	EXPECT_EQ( asCycle, ( std::vector<CStdString>{ "Alpha", "Beta", "", "Alpha" } ) );
	m_Announcer.SwitchAnnouncer( "nobody" );
	EXPECT_EQ( m_Announcer.GetCurrentAnnouncerName(), "" );
	EXPECT_TRUE( m_Announcer.DoesAnnouncerExist( "" ) );
	EXPECT_FALSE( m_Announcer.DoesAnnouncerExist( "empty" ) );
}

TEST_F( AnnouncerManagerTest, OccasionFoldersAndAliases )
{
	EXPECT_EQ( m_Announcer.GetPathTo( "ScreenSelectStyle intro" ), "" ) << "no announcer";
	m_Announcer.SwitchAnnouncer( "alpha" );
	// The switch ignores case but keeps the caller's spelling, which then shows up in the paths.
	EXPECT_EQ( m_Announcer.GetCurrentAnnouncerName(), "alpha" );
	EXPECT_EQ( m_Announcer.GetPathTo( "ScreenSelectStyle intro" ), "Announcers/alpha/select style intro/" );
	EXPECT_EQ( m_Announcer.GetPathTo( "select style intro" ), "Announcers/alpha/select style intro/" );
	EXPECT_TRUE( m_Announcer.HasSoundsFor( "ScreenSelectStyle intro" ) );
	// A folder that exists but is empty counts as missing.
	EXPECT_EQ( m_Announcer.GetPathTo( "ScreenSelectStyle comment single" ), "" );
	EXPECT_FALSE( m_Announcer.HasSoundsFor( "ScreenGameplay ready" ) );
}
