#ifndef SONG_LISTING_H
#define SONG_LISTING_H

// What a song folder holds, as tests compare it before and after the engine
// ran on it.

#include "TestSupport.h"
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

// songtool's listing ("load DIR --notes") by chart ("chart ..." line; the
// song's own lines under "song"), without the song-file and cache lines
// (where it was read from, not what).
inline std::map<std::string, std::string> SongCharts( const std::string &sDir, int *piExitCode = nullptr )
{
	const std::string sOut = RunTool( "songtool", "load " + ShellQuote( sDir ) + " --notes", piExitCode );
	std::map<std::string, std::string> charts;
	std::istringstream in( sOut );
	std::string sChart = "song";
	for( std::string s; std::getline( in, s ); )
	{
		if( s.compare( 0, 6, "chart " ) == 0 )
		{
			sChart = s;
			charts[sChart]; // a chart without notes is listed too
		}
		else if( s.compare( 0, 10, "song file:" ) != 0 && s.compare( 0, 11, "cache used:" ) != 0 )
			charts[sChart] += s + "\n";
	}
	return charts;
}

// Every file under sDir with its size and time of last write, one a line.
inline std::string FileTree( const std::string &sDir )
{
	std::string s;
	for( const auto &e: std::filesystem::recursive_directory_iterator( sDir ) )
		if( e.is_regular_file() )
			s += e.path().string() + " " + std::to_string( e.file_size() ) + " " +
				std::to_string( e.last_write_time().time_since_epoch().count() ) + "\n";
	return s;
}

#endif
