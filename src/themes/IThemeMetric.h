#ifndef I_THEME_METRIC_H
#define I_THEME_METRIC_H

// A cached metric that the theme manager tells to read itself again after
// every theme or language change (ThemeManager::Subscribe).
class IThemeMetric
{
public:
	virtual ~IThemeMetric() {}
	virtual void Read() = 0;
};

#endif
