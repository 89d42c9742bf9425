#include "core/global.h"
#include "core/RageException.h"
#include <gtest/gtest.h>

namespace
{
void FailAgain( const CStdString &sError ) { RageFatalError( "again after %s", sError.c_str() ); }
void ReturnAtOnce( const CStdString & ) {}
}

TEST( RageFatalErrorDeathTest, EndsWithExitOneWhateverTheHandlerDoes )
{
	// No handler: the error still reaches the user.
	EXPECT_EXIT( RageFatalError( "boom %d", 5 ), ::testing::ExitedWithCode( 1 ), "Exception: boom 5" );
	// A handler that returns does not let the program go on.
	EXPECT_EXIT( { SetFatalErrorHandler( ReturnAtOnce ); RageFatalError( "x" ); }, ::testing::ExitedWithCode( 1 ), "Exception: x" );
	// A fatal error inside the handler ends at once instead of recursing.
	EXPECT_EXIT( { SetFatalErrorHandler( FailAgain ); RageFatalError( "first" ); }, ::testing::ExitedWithCode( 1 ), "Exception during fatal error: again after first" );
}
