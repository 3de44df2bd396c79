program strings;
{ A text built from 20,000 short pieces, and its length. }
var
  s, w: string;
  i, n: int;
begin
  s := ''; n := 0;
  for i := 1 to 20000 do begin
    case i mod 4 of
      0: w := 'alpha';
      1: w := 'be';
      2: w := 'gam';
      3: w := 'd'
    end;
    s := s + w + ',';
    n := n + Len(w)
  end;
  writeln(Len(s) * 10 + n mod 10)
end.
