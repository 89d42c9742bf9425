// gametool: the percent text of scores, as the percentage displays print it.

#include "CoreTool.h"
#include "core/global.h"
#include "widgets/PercentageDisplay.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
const char *const PERCENT_USAGE = "percent VALUE... [--size N] [--decimals D]   the percent text of each 0..1 score "
	"(the field width and decimals default to 5 and 2)";

int Percent( const std::vector<std::string> &args )
{
	int iSize = 5, iDecimals = 2;
	std::vector<double> values;
	for( size_t i = 0; i < args.size(); ++i )
	{
		const bool bHasValue = i + 1 < args.size();
		if( args[i] == "--size" && bHasValue )
			iSize = atoi( args[++i].c_str() );
		else if( args[i] == "--decimals" && bHasValue )
			iDecimals = atoi( args[++i].c_str() );
		else
		{
			char *pEnd = nullptr;
			const double f = strtod( args[i].c_str(), &pEnd );
			if( pEnd == args[i].c_str() || *pEnd != '\0' || !std::isfinite( f ) )
			{
				fprintf( stderr, "not a finite number: \"%s\"\n", args[i].c_str() );
				return 1;
			}
			values.push_back( f );
		}
	}
	if( values.empty() )
	{
		fprintf( stderr, "usage: %s\n", PERCENT_USAGE );
		return 1;
	}
	for( double f: values )
		printf( "%g \"%s\"\n", f, FormatPercentScore( f, iSize, iDecimals ).c_str() );
	return 0;
}

CoreToolCommand g_Percent( "percent", PERCENT_USAGE, Percent );
}
