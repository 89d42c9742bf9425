#ifndef BENCH_TEMP_DIR_H
#define BENCH_TEMP_DIR_H

// The benchmarks' data folders: made under $TMPDIR (the path is printed so
// the data can be compared with outside tools while a benchmark runs), and
// filled by a python3 script run inside them.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline std::string MakeBenchTempDir()
{
	std::string sTmpl = (std::filesystem::temp_directory_path() / "trevalion-bench-XXXXXX").string();
	const std::string sRoot = mkdtemp( &sTmpl[0] );
	fprintf( stderr, "bench data in %s\n", sRoot.c_str() );
	return sRoot;
}

// Aborts when the script fails: a benchmark on missing data measures nothing.
inline void RunBenchScript( const std::string &sDir, const std::string &sScript )
{
	std::ofstream( sDir + "/make.py" ) << sScript;
	const std::string sCmd = "cd '" + sDir + "' && python3 make.py";
	if( system( sCmd.c_str() ) != 0 )
		abort();
}

#endif
