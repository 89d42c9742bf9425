#ifndef EDIT_LIBRARY_FIXTURE_H
#define EDIT_LIBRARY_FIXTURE_H

// The engine of the menu harness over a song library of the test's own in
// a temporary folder (group "Edits", mounted under /Songs beside the demo
// songs), so the edit menu and the course editor may write their files.

#include "core/global.h"
#include "EditorHarness.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include <filesystem>
#include <memory>

class EditLibrary
{
public:
	// Songs as "folder" -> JX text; each gets the demo music.
	void AddSong( const std::string &sFolder, const std::string &sJX )
	{
		m_Dir.WriteFile( "Songs/Edits/" + sFolder + "/song.jx", sJX );
		std::filesystem::copy_file( std::filesystem::path( TREVALION_SOURCE_DIR ) / "Songs/Trevalion Demos/Sunrise Walk/sunrise-walk.ogg",
			m_Dir.HostPath( "Songs/Edits/" + sFolder + "/music.ogg" ) );
	}
	void AddCourse( const std::string &sName, const std::string &sText ) { m_Dir.WriteFile( "Root/Courses/" + sName, sText ); }
	// Starts the engine; charts of missing types are not generated.
	void Start( int iEditMode, const std::vector<std::string> &asMetrics = {}, const std::vector<std::string> &asPrefs = {} )
	{
		std::vector<std::string> vm = asMetrics, vp = asPrefs;
		vm.push_back( "Common::EditMode=" + std::to_string( iEditMode ) );
		vm.push_back( "SPrev::Class=ScreenRecording" );
		vp.push_back( "AdditionalSongFolders=" + m_Dir.HostPath( "Songs" ) );
		vp.push_back( "AdditionalFolders=" + m_Dir.HostPath( "Root" ) );
		vp.push_back( "AutogenSteps=0" );
		m_Dir.WriteFile( "Root/Courses/.keep", "" );
		m_pHarness.reset( new MenuHarness( vm, vp ) );
	}
	MenuHarness &H() { return *m_pHarness; }
	Song *Find( const std::string &sFolder ) { return SONGMAN->FindSong( "Edits", sFolder ); }
	const TestDir &Dir() const { return m_Dir; }
	void Stop() { m_pHarness.reset(); }

private:
	TestDir m_Dir;
	std::unique_ptr<MenuHarness> m_pHarness;
};

#endif
