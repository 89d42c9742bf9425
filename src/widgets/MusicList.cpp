/*
 * Prepares the song titles of each group as column texts and shows one group at a time. Load sets
 * up the column actors, then AddGroup and AddSongsToGroup are called in turn for each group, and
 * SetGroupNo copies the stored texts into the actors. Load has to come first because choosing
 * between title and transliteration asks the column's own font.
 */
#include "core/global.h"
#include "widgets/MusicList.h"
#include "core/RageLog.h"
#include "core/RageUnicode.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "themes/ThemeManager.h"
#include "themes/ThemeMetric.h"
#include <algorithm>

namespace
{
ThemeMetric<int> NUM_COLUMNS( "MusicList", "NumColumns" );
ThemeMetric<int> NUM_ROWS( "MusicList", "NumRows" );
ThemeMetric<float> START_X( "MusicList", "StartX" );
ThemeMetric<float> START_Y( "MusicList", "StartY" );
ThemeMetric<float> SPACING_X( "MusicList", "SpacingX" );
ThemeMetric<float> CROP_WIDTH( "MusicList", "CropWidth" );
ThemeMetric<apActorCommands> INIT_COMMAND( "MusicList", "InitCommand" );

// The kept part and the three dots make exactly 40 characters, so a title of 41 becomes one of 40.
const size_t TITLE_MAX_CHARS = 40, TITLE_KEPT_CHARS = 37;

// "NumColumns" within the columns there are actors for.
int Columns()
{
	const int i = NUM_COLUMNS;
	if( i > MusicList::MAX_COLUMNS )
	{
		LOG->Warn( "Metric MusicList::NumColumns is %d; at most %d columns are shown", i, MusicList::MAX_COLUMNS );
		return MusicList::MAX_COLUMNS;
	}
	return std::max( i, 0 );
}
}

MusicList::MusicList() {}
MusicList::~MusicList() {}

CStdString MusicList::ShortenTitle( const CStdString &sTitle )
{
	size_t iPos = 0, iChars = 0, iKeptBytes = 0;
	while( iPos < sTitle.size() )
	{
		Utf8DecodeCharAt( sTitle, iPos );
		// iPos already stands behind the 37th character here, so it is the byte length to keep.
		if( ++iChars == TITLE_KEPT_CHARS )
			iKeptBytes = iPos;
	}
	if( iChars <= TITLE_MAX_CHARS )
		return sTitle;
	return sTitle.substr( 0, iKeptBytes ) + "...";
}

void MusicList::Load()
{
	m_iNumColumns = Columns();
	for( int i = 0; i < m_iNumColumns; ++i )
	{
		BitmapText &t = m_textTitles[i];
		t.LoadFromFont( THEME->GetPathF( "MusicList titles" ) );
		t.SetXY( i * SPACING_X + START_X, START_Y );
		t.RunCommands( INIT_COMMAND.GetValue() );
		AddChild( &t );
	}
}

void MusicList::AddGroup()
{
	m_Groups.push_back( Group() );
}

void MusicList::AddSongsToGroup( const std::vector<Song *> &vpSongs )
{
	ASSERT( !m_Groups.empty() );
	Group &g = m_Groups.back();
	const int iCount = (int) vpSongs.size();
	const int iColumns = Columns(), iRows = NUM_ROWS;
	g.iNumSongs = iCount;
	for( int c = 0; c < iColumns; ++c )
	{
		CStdString sText;
		for( int r = 0; r < iRows; ++r )
		{
			// Songs run down a column before going on to the next: with 10 rows, column 2, row 3
			// shows song 23.
			const int k = c * iRows + r;
			if( k >= iCount )
				break;
			if( c == iColumns - 1 && r == iRows - 1 && iCount > iColumns * iRows )
			{
				// The cell gives up its own song, hence the + 1: 35 songs in 3 columns of 10 show
				// 29 titles and "6 more.....".
				sText += ssprintf( "%i more.....", iCount - iColumns * iRows + 1 );
				continue;
			}
			// The transliteration where the font cannot show the title.
			const CStdString sTitle = ShortenTitle( vpSongs[k]->GetDisplayFullTitle() );
			const CStdString sTranslit = ShortenTitle( vpSongs[k]->GetTranslitFullTitle() );
			sText += ( m_textTitles[c].StringWillUseAlternate( sTitle, sTranslit ) ? sTranslit : sTitle ) + "\n";
		}
		g.asColumnText[c] = sText;
	}
}

void MusicList::SetGroupNo( int iGroup )
{
	ASSERT_M( iGroup >= 0 && iGroup < (int) m_Groups.size(), ssprintf( "%d/%d", iGroup, (int) m_Groups.size() ) );
	m_iCurGroup = iGroup;
	for( int c = 0; c < m_iNumColumns; ++c )
	{
		BitmapText &t = m_textTitles[c];
		t.SetText( m_Groups[iGroup].asColumnText[c] );
		const float fZoomX = t.GetZoomX();
		// The crop applies before the zoom: a CropWidth of 200 at zoom 0.5 allows 400 units of
		// text. A zoom of 0 would divide by zero, so such a column is not cropped.
		if( fZoomX != 0 )
			t.CropToWidth( int( CROP_WIDTH / fZoomX ) );
	}
}

void MusicList::TweenOnScreen()
{
	for( int c = 0; c < m_iNumColumns; ++c )
	{
		BitmapText &t = m_textTitles[c];
		t.SetDiffuse( RageColor( 1, 1, 1, 0 ) );
		t.Sleep( 0.5f );
		t.BeginTweening( 0.5f, TWEEN_LINEAR );
		t.SetDiffuse( RageColor( 1, 1, 1, 1 ) );
	}
}

void MusicList::TweenOffScreen()
{
	for( int c = 0; c < m_iNumColumns; ++c )
	{
		BitmapText &t = m_textTitles[c];
		// Drops what is left of the fade-in, so the fade-out does not queue behind it.
		t.StopTweening();
		t.Sleep( 0.7f );
		t.BeginTweening( 0.5f, TWEEN_LINEAR );
		t.SetDiffuse( RageColor( 1, 1, 1, 0 ) );
	}
}
