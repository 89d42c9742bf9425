/*
 * Runs the core tool and checks the version text with exit code 0, then exit code 2 for an unknown
 * command.
 */
#include "TestSupport.h"
#include "core/ProductInfo.h"
#include <gtest/gtest.h>

TEST( Smoke, CoreToolReportsVersion )
{
	int iExit = -1;
	EXPECT_EQ( RunCoreTool( "version", &iExit ), std::string(PRODUCT_NAME_VER) + "\n" );
	EXPECT_EQ( iExit, 0 );
}

TEST( Smoke, UnknownCommandIsUsageError )
{
	int iExit = -1;
	RunCoreTool( "no-such-command", &iExit );
	EXPECT_EQ( iExit, 2 );
}
