#ifndef SCREEN_NAME_ENTRY_TRADITIONAL_H
#define SCREEN_NAME_ENTRY_TRADITIONAL_H

// After the results: each player holding a new record under the fill-in
// name spells a name on a letter wheel, while the player's stages of this
// game (the feats) are shown one after another, each with the machine's
// records of its song or course on a drum. The name fills every fill-in
// record of the player; the profile remembers it.

#include "core/global.h"
#include "results/HighScoreWheel.h"
#include "results/ScreenNameEntryWheel.h"
#include <memory>
#include <vector>

class Banner;
class DifficultyIcon;
class DifficultyMeter;
class GradeDisplay;
class PercentageDisplay;
class Sprite;

class ScreenNameEntryTraditional: public ScreenNameEntryWheel
{
public:
	explicit ScreenNameEntryTraditional( const CStdString &sName );
	~ScreenNameEntryTraditional() override;
	void Update( float fDeltaTime ) override;
	void Init() override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	// What tests look at.
	int GetNumFeats( PlayerNumber pn ) const { return (int) m_Feats[pn].size(); }
	int GetShownFeat( PlayerNumber pn ) const { return m_iShownFeat[pn]; }
	const HighScoreWheel &GetWheel( PlayerNumber pn, int iFeat ) const { return *m_Feats[pn][iFeat].pWheel; }

protected:
	void StoreName( PlayerNumber pn, CStdString sName ) override;
	void EndScreen() override;

private:
	struct FeatDisplay
	{
		std::unique_ptr<HighScoreWheel> pWheel;
		std::unique_ptr<GradeDisplay> pGrade;
		std::unique_ptr<DifficultyIcon> pDifficultyIcon;
		std::unique_ptr<DifficultyMeter> pDifficultyMeter;
		std::unique_ptr<PercentageDisplay> pPercent;
		std::unique_ptr<Banner> pBanner;
		std::unique_ptr<Sprite> pBannerFrame;
		// The ones "Hide" and "Unhide" reach: those loaded (named).
		std::vector<Actor *> Hideable() const;
	};

	void FillTestData();
	void LoadFeats( PlayerNumber pn );
	void Place( Actor *p );
	void ChangeDisplayedFeat();

	float m_fFeatInterval;
	std::vector<FeatDisplay> m_Feats[NUM_PLAYERS];
	int m_iShownFeat[NUM_PLAYERS] = {};
	std::unique_ptr<Actor> m_pOutOfRanking[NUM_PLAYERS];
};

#endif
