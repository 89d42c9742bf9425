// A generated library as players keep them, for the benchmarks of loading and
// of the music selection: 40 groups (fewer for a small library), each song a
// folder with its music, banner and background (hard links to a demo song's
// files, one path per song) and a JX file of five charts (dance-single
// Beginner to Challenge) with notes, jumps and holds of its own; titles,
// artists, genres, tempos and lengths differ from song to song, so every sort
// of the wheel has work to do. Courses (fixed songs, a group's random song,
// any song, the most played) go under Courses/. Deterministic for a count.
#ifndef BENCH_REALISTIC_LIBRARY_H
#define BENCH_REALISTIC_LIBRARY_H

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench
{
class RealisticLibrary
{
public:
	// Makes the library under sRoot (its Songs/ and Courses/), unless
	// sRoot/Songs already holds it (a kept library is reused as it is).
	RealisticLibrary( const std::string &sRoot, int iSongs, int iCourses = 50 ):
		m_sRoot( sRoot ), m_iSongs( iSongs ), m_iCourses( iCourses )
	{
		namespace fs = std::filesystem;
		if( fs::exists( m_sRoot + "/Songs" ) )
			return;
		fs::create_directories( m_sRoot + "/Media" );
		const std::string sDemo = TREVALION_SOURCE_DIR "/Songs/Trevalion Demos/Neon Stride/";
		fs::copy_file( sDemo + "neon-stride.ogg", m_sRoot + "/Media/m.ogg", fs::copy_options::overwrite_existing );
		fs::copy_file( sDemo + "neon-stride-bn.png", m_sRoot + "/Media/bn.png", fs::copy_options::overwrite_existing );
		fs::copy_file( sDemo + "neon-stride-bg.png", m_sRoot + "/Media/bg.png", fs::copy_options::overwrite_existing );
		for( int i = 0; i < m_iSongs; ++i )
		{
			const std::string sDir = m_sRoot + "/Songs/" + GroupName( i % NumGroups() ) + "/" + FolderName( i );
			fs::create_directories( sDir );
			fs::create_hard_link( m_sRoot + "/Media/m.ogg", sDir + "/music.ogg" );
			fs::create_hard_link( m_sRoot + "/Media/bn.png", sDir + "/banner.png" );
			fs::create_hard_link( m_sRoot + "/Media/bg.png", sDir + "/bg.png" );
			std::ofstream( sDir + "/song.jx" ) << SongText( i );
		}
		for( int c = 0; c < m_iCourses; ++c )
		{
			const std::string sDir = m_sRoot + "/Courses/Bench Courses";
			fs::create_directories( sDir );
			std::ofstream( sDir + "/" + Printf( "Course %03d.crs", c ) ) << CourseText( c );
		}
	}

	const std::string &Root() const { return m_sRoot; }
	int NumSongs() const { return m_iSongs; }
	int NumGroups() const { return m_iSongs < 400 ? 1 + m_iSongs / 10 : 40; }

	std::string GroupName( int g ) const
	{
		static const char *const s_Names[] = { "Arcade Mix", "Bright Lights", "Club Night", "Drum Works", "Echo Park", "Fast Lane", "Gold Pack", "Harbor" };
		return Printf( "%02d %s", g, s_Names[g % 8] );
	}
	std::string FolderName( int i ) const { return Printf( "%s %05d", Title( i ).c_str(), i ); }

	std::string Title( int i ) const
	{
		static const char *const s_First[] = { "Neon", "Silent", "Crystal", "Midnight", "Solar", "Velvet", "Electric", "Paper", "1st", "100%", "Zero", "Ultra", "après", "Omega", "Kite", "Lunar" };
		static const char *const s_Second[] = { "Dream", "Runner", "Heart", "Storm", "Garden", "Signal", "Step", "River", "Machine", "Parade", "Mirror" };
		return Printf( "%s %s", s_First[Mix( i, 1 ) % 16], s_Second[Mix( i, 2 ) % 11] );
	}

	std::string SongText( int i ) const
	{
		const int iBpm = 90 + (int) ( Mix( i, 3 ) % 111 );
		const int iMeasures = 40 + (int) ( Mix( i, 4 ) % 50 );
		std::string s = Printf( "#TITLE:%s;\n#SUBTITLE:%s;\n#ARTIST:Artist %03d;\n#GENRE:%s;\n#CREDIT:Stepper %02d;\n"
			"#MUSIC:music.ogg;\n#BANNER:banner.png;\n#BACKGROUND:bg.png;\n#SAMPLESTART:%d.000;\n#SAMPLELENGTH:12.000;\n#OFFSET:-0.%03d;\n",
			Title( i ).c_str(), Mix( i, 5 ) % 4 == 0 ? "(Extended)" : "", (int) ( Mix( i, 6 ) % 700 ),
			s_Genres[Mix( i, 7 ) % 6], (int) ( Mix( i, 8 ) % 60 ), 5 + (int) ( Mix( i, 9 ) % 20 ), (int) ( Mix( i, 10 ) % 500 ) );
		if( Mix( i, 11 ) % 5 == 0 )
			s += Printf( "#BPMS:0.000=%d.000,%d.000=%d.000;\n", iBpm, iMeasures * 2, iBpm + 40 );
		else
			s += Printf( "#BPMS:0.000=%d.000;\n", iBpm );
		static const char *const s_Difficulties[] = { "Beginner", "Easy", "Medium", "Hard", "Challenge" };
		for( int d = 0; d < 5; ++d )
		{
			const int iMeter = 1 + d * 2 + (int) ( Mix( i, 20 + d ) % 3 );
			s += Printf( "#NOTES:\n     dance-single:\n     Stepper:\n     %s:\n     %d:\n     0,0,0,0,0,0,0,0,0,0,0:\n", s_Difficulties[d], iMeter );
			s += ChartText( i * 7 + d, d, iMeasures );
			s += ";\n";
		}
		return s;
	}

	// Rows per measure rise with the difficulty (4ths to 16ths); a row holds a
	// tap, a jump or the head of a hold that ends two rows later.
	static std::string ChartText( int iSeed, int iDifficulty, int iMeasures )
	{
		const int iRows = iDifficulty < 2 ? 4 : iDifficulty < 4 ? 8 : 16;
		std::string s;
		int aHoldEnd[4] = { -1, -1, -1, -1 };
		int iRow = 0;
		for( int m = 0; m < iMeasures; ++m )
		{
			if( m )
				s += ",\n";
			for( int r = 0; r < iRows; ++r, ++iRow )
			{
				char row[5] = "0000";
				const uint32_t u = Mix( iSeed, iRow );
				for( int t = 0; t < 4; ++t )
					if( aHoldEnd[t] == iRow )
					{
						row[t] = '3';
						aHoldEnd[t] = -1;
					}
				const bool bNote = u % 4 < (uint32_t) ( 1 + iDifficulty / 2 ) || r % ( iRows / 4 ) == 0;
				const int iTrack = (int) ( ( u >> 8 ) % 4 );
				if( bNote && row[iTrack] == '0' && aHoldEnd[iTrack] < 0 )
				{
					if( ( u >> 12 ) % 13 == 0 && m + 1 < iMeasures )
					{
						row[iTrack] = '2';
						aHoldEnd[iTrack] = iRow + 2;
					}
					else
						row[iTrack] = '1';
					const int iOther = ( iTrack + 1 + (int) ( ( u >> 16 ) % 3 ) ) % 4;
					if( iDifficulty >= 2 && ( u >> 20 ) % 9 == 0 && row[iOther] == '0' && aHoldEnd[iOther] < 0 )
						row[iOther] = '1';
				}
				s += row;
				s += '\n';
			}
		}
		return s;
	}

	std::string CourseText( int c ) const
	{
		std::string s = Printf( "#COURSE:Bench Course %03d;\n#METER:Regular:%d;\n", c, 3 + c % 8 );
		if( c % 10 == 9 )
			s += "#LIVES:4;\n";
		for( int e = 0; e < 4; ++e )
		{
			const int iSong = (int) ( Mix( c, 40 + e ) % (uint32_t) m_iSongs );
			switch( ( c + e ) % 4 )
			{
			case 0: s += Printf( "#SONG:%s/%s:Medium;\n", GroupName( iSong % NumGroups() ).c_str(), FolderName( iSong ).c_str() ); break;
			case 1: s += Printf( "#SONG:%s/*:4..7;\n", GroupName( iSong % NumGroups() ).c_str() ); break;
			case 2: s += "#SONG:*:Hard;\n"; break;
			default: s += Printf( "#SONG:BEST%d:Easy;\n", 1 + e ); break;
			}
		}
		return s;
	}

private:
	static constexpr const char *s_Genres[] = { "Trance", "House", "Pop", "Eurobeat", "Drum and Bass", "" };

	// A small hash, so every fact of a song depends on its number only.
	static uint32_t Mix( int i, int iSalt )
	{
		uint32_t x = (uint32_t) i * 0x9E3779B1u ^ (uint32_t) iSalt * 0x85EBCA77u;
		x ^= x >> 15;
		x *= 0x2C1B3C6Du;
		x ^= x >> 12;
		x *= 0x297A2D39u;
		x ^= x >> 15;
		return x;
	}
	template<class... Args> static std::string Printf( const char *szFormat, Args... args )
	{
		char buf[512];
		snprintf( buf, sizeof(buf), szFormat, args... );
		return buf;
	}

	std::string m_sRoot;
	int m_iSongs;
	int m_iCourses;
};
}

#endif
