#include "core/global.h"
#include "widgets/WheelText.h"
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>

// A record's text is shared by its copies: each keeps it alive, whichever
// goes first, and an assigned text replaces it for that copy alone.
TEST( WheelText, CopiesShareAndOutliveEachOther )
{
	WheelText *pFirst = new WheelText( CStdString( "A section name longer than a short string" ) );
	WheelText copy( *pFirst ), assigned;
	assigned = copy;
	EXPECT_TRUE( copy.SameAs( *pFirst ) );
	delete pFirst;
	EXPECT_EQ( copy, "A section name longer than a short string" );
	EXPECT_EQ( assigned, copy );

	assigned = std::string( "Room B" );
	EXPECT_EQ( assigned, "Room B" );
	EXPECT_EQ( copy, "A section name longer than a short string" );
	WheelText moved( std::move( copy ) );
	EXPECT_TRUE( copy.empty() );
	EXPECT_EQ( moved.size(), 41u );
	moved = moved;
	EXPECT_EQ( moved, "A section name longer than a short string" );
}

TEST( WheelText, ComparesAndReadsAsItsString )
{
	const CStdString sGroup = "G001";
	const WheelText text( sGroup ), other( "G001" ), none, fromEmpty( "" ), fromNull( (const char *) nullptr );
	// Equal texts of separate copies compare by content.
	EXPECT_TRUE( text == other && !text.SameAs( other ) );
	EXPECT_TRUE( text == sGroup && sGroup == text && "G001" == text );
	EXPECT_TRUE( text != "G002" && CStdString( "G002" ) != text && none != text );
	EXPECT_TRUE( none.empty() && fromEmpty.empty() && fromNull.empty() );
	EXPECT_EQ( none, "" );
	EXPECT_STREQ( none.c_str(), "" );
	const CStdString &s = text;
	EXPECT_EQ( s, "G001" );
	std::ostringstream os;
	os << text << none;
	EXPECT_EQ( os.str(), "G001" );
}
