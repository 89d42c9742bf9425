/*
 * Turns the ranking screen into one text line: first the page's type, steps type and duration,
 * then its visible texts, then its visible list rows. RankingReport() only reads the screen and
 * returns an empty string when there is no ranking page to describe. Hidden texts leave no trace
 * in the line.
 */
#include "RankingReport.h"
#include "core/RageUtil.h"
#include "charts/GameManager.h"
#include "results/ScreenRanking.h"
#include "songs/Course.h"
#include "songs/Song.h"

CStdString RankingReport( Screen *pScreen )
{
	const ScreenRanking *p = dynamic_cast<const ScreenRanking *>( pScreen );
	if( p == nullptr || p->GetShownPage() == nullptr )
		return CStdString();
	const RankingPage &page = *p->GetShownPage();
	CStdString s = ssprintf( "ranking page %s %s, %.2f s:", RankingPageTypeToString( page.type ).c_str(),
		GameManager::StepsTypeToString( page.st ).c_str(), p->GetShownPageSeconds() );
	auto Add = [&s]( const char *szName, const BitmapText &t ) {
		if( t.GetVisible() )
			s += ssprintf( " %s \"%s\"", szName, t.GetText().c_str() );
	};
	Add( "category", p->GetCategoryText() );
	Add( "course", p->GetCourseTitleText() );
	Add( "steps type", p->GetStepsTypeText() );
	for( int i = 0; i < ScreenRanking::NUM_RANKING_LINES; ++i )
	{
		// Labels count from 1 while the getters count from 0: index 0 gives name1, score1, points1
		// and time1.
		const CStdString sLine = ssprintf( "%d", i + 1 );
		Add( ( "name" + sLine ).c_str(), p->GetNameText( i ) );
		Add( ( "score" + sLine ).c_str(), p->GetScore( i ) );
		Add( ( "points" + sLine ).c_str(), p->GetPoints( i ) );
		Add( ( "time" + sLine ).c_str(), p->GetTime( i ) );
	}
	if( p->GetList().GetVisible() )
		for( const auto &pRow: p->GetRows() )
		{
			// A row counts only if it fits the page: all-steps pages take rows with a song, other
			// pages take rows without one.
			if( !pRow->GetVisible() || ( page.type == PAGE_TYPE_ALL_STEPS ) != ( pRow->m_pSong != nullptr ) )
				continue;
			s += ssprintf( " | row \"%s\"", pRow->m_textTitle.GetText().c_str() );
			for( const BitmapText &t: pRow->m_textScore )
				if( t.GetVisible() )
				{
					CStdString sCell = t.GetText();
					sCell.Replace( "\n", " " );
					s += ssprintf( " [%s]", sCell.c_str() );
				}
		}
	return s;
}
