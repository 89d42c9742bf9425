#ifndef SCREEN_RANKING_H
#define SCREEN_RANKING_H

// The attract screen of the machine's high scores, page after page: the top
// five of each ranking category and of chosen courses, then a scrolling
// list of all songs (or of one kind of course) with the best score of each
// shown difficulty. "ManualScroling" lets the player scroll the list.

#include "core/global.h"
#include "menus/ScreenAttract.h"
#include "actors/ActorScroller.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include "themes/CommonMetrics.h"
#include "songs/Course.h"
#include "widgets/Banner.h"
#include <deque>
#include <memory>
#include <vector>

class HighScore;
class Song;
class Trail;

enum RankingPageType
{
	PAGE_TYPE_CATEGORY,
	PAGE_TYPE_TRAIL,
	PAGE_TYPE_ALL_STEPS,
	PAGE_TYPE_NONSTOP_COURSES,
	PAGE_TYPE_ONI_COURSES,
	PAGE_TYPE_SURVIVAL_COURSES,
	NUM_PAGE_TYPES
};
CStdString RankingPageTypeToString( RankingPageType t );

struct RankingPage
{
	RankingPageType type = PAGE_TYPE_CATEGORY;
	int colorIndex = 0;
	StepsType st = STEPS_TYPE_INVALID;
	int category = 0;
	Course *pCourse = nullptr;
	Trail *pTrail = nullptr;
};

class ScreenRanking: public ScreenAttract
{
public:
	enum { NUM_RANKING_LINES = 5 };

	// One row of the scrolling list: a song's or a course's title and its
	// best score per difficulty (indexed by difficulty or course difficulty).
	class ScoreRowItem: public ActorFrame
	{
	public:
		~ScoreRowItem() override;
		Song *m_pSong = nullptr;
		Course *m_pCourse = nullptr;
		Sprite m_sprFrame;
		BitmapText m_textTitle;
		BitmapText m_textScore[NUM_DIFFICULTIES];
	};

	explicit ScreenRanking( const CStdString &sName );
	~ScreenRanking() override;
	void Init() override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuUp( PlayerNumber pn, InputEventType type ) override;
	void MenuDown( PlayerNumber pn, InputEventType type ) override;
	void MenuLeft( PlayerNumber pn, InputEventType type ) override;
	void MenuRight( PlayerNumber pn, InputEventType type ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	virtual void ScrollList( int iDir );

	// The seconds the page lasts.
	float ShowPage( const RankingPage &page );
	void HidePage();

	// What the pages show, for tests and the tools.
	const std::deque<RankingPage> &GetPagesToShow() const { return m_vPagesToShow; }
	const RankingPage *GetShownPage() const { return m_bPageShown ? &m_ShownPage : nullptr; }
	float GetShownPageSeconds() const { return m_fShownPageSeconds; }
	const BitmapText &GetCategoryText() const { return m_textCategory; }
	const BitmapText &GetCourseTitleText() const { return m_textCourseTitle; }
	const BitmapText &GetStepsTypeText() const { return m_textStepsType; }
	const BitmapText &GetNameText( int i ) const { return m_textNames[i]; }
	const BitmapText &GetScore( int i ) const { return m_textScores[i]; }
	const BitmapText &GetPoints( int i ) const { return m_textPoints[i]; }
	const BitmapText &GetTime( int i ) const { return m_textTime[i]; }
	const std::vector<std::unique_ptr<ScoreRowItem>> &GetRows() const { return m_vScoreRowItem; }
	const ActorScroller &GetList() const { return m_ListScoreRowItems; }

private:
	float F( const char *szMetric ) const;
	bool B( const char *szMetric ) const;
	RageColor StepsTypeColor( int iColorIndex ) const;
	void ShowElement( Actor &a, bool bShow, bool bFromMetrics );
	void ShowLines( const RankingPage &page, bool bScores, bool bPointsAndTimes );
	void ShowHighScoreLine( int i, const HighScore &hs, bool bOni );
	void ShowList( const RankingPage &page );
	CStdString ListCellText( const HighScore *pTop ) const;
	ScoreRowItem *AddRow( const char *szFrame, const char *szFrameName, const char *szTitleName, const char *szTitleFont,
		const char *szCellName, const char *szCellFont, const std::vector<int> &viCells );
	void AddSongRows();
	void AddCourseRows( CourseType ct );

	Banner m_Banner;
	Sprite m_sprBannerFrame;
	BitmapText m_textCategory, m_textCourseTitle, m_textStepsType;
	std::unique_ptr<Actor> m_pPageType;
	Sprite m_sprBullets[NUM_RANKING_LINES];
	BitmapText m_textNames[NUM_RANKING_LINES], m_textScores[NUM_RANKING_LINES], m_textPoints[NUM_RANKING_LINES], m_textTime[NUM_RANKING_LINES];
	Sprite m_sprDifficulty[NUM_DIFFICULTIES];
	Sprite m_sprCourseDifficulty[NUM_COURSE_DIFFICULTIES];
	std::vector<std::unique_ptr<ScoreRowItem>> m_vScoreRowItem;
	ActorScroller m_ListScoreRowItems;
	std::deque<RankingPage> m_vPagesToShow;
	int m_iListRows = 0; // of the list page shown
	RankingPage m_ShownPage;
	bool m_bPageShown = false;
	float m_fShownPageSeconds = 0;

	ThemeMetricStepsTypesToShow STEPS_TYPES_TO_SHOW;
	ThemeMetricDifficultiesToShow DIFFICULTIES_TO_SHOW;
	ThemeMetricCourseDifficultiesToShow COURSE_DIFFICULTIES_TO_SHOW;
	bool m_bManualScrolling = false;
};

#endif
