;;; org_days.el --- print what org's own parser reads from a velm org file
;; Usage: emacs --batch -Q -l org_days.el FILE
;; Prints one line per headline: LEVEL<TAB>TITLE<TAB>TIMESTAMP, where
;; TIMESTAMP is YYYY-MM-DD of the title's active timestamp, or "-" when the
;; title holds none; then "tables<TAB>N" with the number of org tables.
(require 'org)
(require 'org-element)
(let ((file (car command-line-args-left)))
  (with-temp-buffer
    (insert-file-contents file)
    (let ((coding-system-for-write 'utf-8))
      (org-mode)
      (let ((tree (org-element-parse-buffer)))
        (org-element-map tree 'headline
          (lambda (headline)
            (let* ((title (org-element-property :title headline))
                   (stamp (org-element-map title 'timestamp
                            (lambda (ts)
                              (when (eq (org-element-property :type ts) 'active) ts))
                            nil t)))
              (princ (format "%d\t%s\t%s\n"
                             (org-element-property :level headline)
                             (org-element-property :raw-value headline)
                             (if stamp
                                 (format "%04d-%02d-%02d"
                                         (org-element-property :year-start stamp)
                                         (org-element-property :month-start stamp)
                                         (org-element-property :day-start stamp))
                               "-"))))))
        (princ (format "tables\t%d\n" (length (org-element-map tree 'table #'identity))))))))
